#pragma once

#include "HostStream.h"

#include <memory>
#include <vector>

/** The plug-in as a VST3 host holds it, reached through the SDK's interfaces only: the module opened
    and entered, the audio effect's component made by the module's factory and initialised, and its
    edit controller connected to it. Everything is released, and the module left, on destruction. */
class LoadedComponent
{
public:
    /** The module binary inside the bundle named by ZELMORTIX_VST3, else the one this build made. */
    static juce::File defaultModule();

    explicit LoadedComponent (const juce::File& moduleBinary = defaultModule());
    ~LoadedComponent();

    /** Empty when the module loaded and both halves initialised; otherwise what failed. */
    const juce::String& getError() const { return error; }

    /** Hands the bytes to IComponent::setState, then to IEditController::setComponentState as hosts do. */
    Steinberg::tresult setState (const juce::MemoryBlock& state, HostStream::Size size);

    /** What IComponent::getState writes; empty if it fails. */
    juce::MemoryBlock getState();

    /** Every parameter's normalised value as the controller shows it, in the controller's order. */
    std::vector<double> normalisedParameters();

    /** The normalised value of the parameter flagged as the bypass, or NaN without one. */
    double bypass();

    /** Sets one parameter through the controller, as a host's generic editor does. */
    bool setNormalised (Steinberg::Vst::ParamID id, double value);

    /** The ID of the parameter with the given title, or -1 if there is none. */
    Steinberg::int64 findParameter (const juce::String& title);

    /** The edit controller itself, for what a host asks of it beyond the state (its view, its texts). */
    Steinberg::Vst::IEditController& editController() { return *controller; }

private:
    template <typename Interface>
    struct Released
    {
        void operator() (Interface* object) const { object->release(); }
    };
    template <typename Interface>
    using Owned = std::unique_ptr<Interface, Released<Interface>>;

    bool load (const juce::File& moduleBinary);

    juce::DynamicLibrary module;
    bool enteredModule = false;
    Owned<Steinberg::IPluginFactory> factory;
    Owned<Steinberg::Vst::IComponent> component;
    Owned<Steinberg::Vst::IEditController> controller;
    Owned<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
    bool componentInitialised = false, controllerInitialised = false, connected = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (LoadedComponent)
};
