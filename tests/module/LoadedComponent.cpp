/*
 * Hosts the built module the way a bare VST3 host does, with no wrapper in between. The
 * constructor opens the shared library and calls its entry point. It takes the factory, then makes
 * and initialises the first class in the audio effect category. Next it makes and initialises the
 * controller that component names, and connects the two through their connection points. A flag is
 * set only after each step succeeds, and the destructor undoes only the flagged steps, in reverse
 * order, so a load that stops partway is undone only as far as it got. The state and parameter
 * methods dereference the component and controller unchecked, so callers check getError first.
 */
#include "LoadedComponent.h"

#include "PluginLoader.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Steinberg;

juce::File LoadedComponent::defaultModule()
{
    // The module binary for Linux on x86-64, inside the bundle that PluginLoader::defaultBundle
    // gives.
    return PluginLoader::defaultBundle().getChildFile ("Contents/x86_64-linux/Zelmortix.so");
}

LoadedComponent::LoadedComponent (const juce::File& moduleBinary)
{
    // load may have set a more specific message before failing. The generic one is used only when
    // load left none, which happens when the library did not open or its entry points were missing
    // or refused.
    if (! load (moduleBinary) && error.isEmpty())
        error = "cannot load " + moduleBinary.getFullPathName();
}

LoadedComponent::~LoadedComponent()
{
    // Each side was connected to the other, so both links are undone before either interface is
    // released.
    if (connected)
    {
        componentConnection->disconnect (controllerConnection.get());
        controllerConnection->disconnect (componentConnection.get());
    }
    componentConnection.reset();
    controllerConnection.reset();

    // terminate pairs only with a successful initialize, and the controller goes first, the
    // reverse of load's order.
    if (controllerInitialised)
        controller->terminate();
    if (componentInitialised)
        component->terminate();

    // Released after terminate; the factory goes last because it made both.
    controller.reset();
    component.reset();
    factory.reset();

    // ModuleExit runs only if ModuleEntry succeeded, and only after every interface from the
    // module is released; the DynamicLibrary closes the library when it is destroyed afterwards.
    if (enteredModule)
        if (auto exit = (bool (*)()) module.getFunction ("ModuleExit"))
            exit();
}

bool LoadedComponent::load (const juce::File& moduleBinary)
{
    if (! module.open (moduleBinary.getFullPathName()))
        return false;

    using Entry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    // ModuleEntry receives the native library handle.
    auto entry = (Entry) module.getFunction ("ModuleEntry");
    auto getFactory = (GetFactory) module.getFunction ("GetPluginFactory");

    if (entry == nullptr || getFactory == nullptr || ! entry (module.getNativeHandle()))
        return false;

    // Set as soon as entry succeeds, so the destructor calls ModuleExit even if every later step
    // fails.
    enteredModule = true;
    // Owned calls release on the factory when it is reset or destroyed.
    factory.reset (getFactory());

    if (factory == nullptr)
        return false;

    // Stops at the first audio-effect class the factory actually instantiates; a failed
    // createInstance leaves made null and the search goes on.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;

        if (factory->getClassInfo (i, &info) == kResultOk &&
            std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            Vst::IComponent* made = nullptr;
            factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &made);
            component.reset (made);
        }
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
    {
        error = "no audio effect component";
        return false;
    }
    componentInitialised = true;

    TUID controllerId;
    Vst::IEditController* madeController = nullptr;

    // If the component names no controller class, madeController stays null and the check below
    // reports it.
    if (component->getControllerClassId (controllerId) == kResultOk)
        factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &madeController);

    controller.reset (madeController);

    if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        error = "no edit controller";
        return false;
    }
    controllerInitialised = true;

    Vst::IConnectionPoint* point = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &point);
    componentConnection.reset (point);
    // Cleared between the two queries so that a failed second query cannot hand the component's
    // pointer to a second owner.
    point = nullptr;
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &point);
    controllerConnection.reset (point);

    if (componentConnection == nullptr || controllerConnection == nullptr)
    {
        error = "component and controller cannot connect";
        return false;
    }

    // Connected both ways so messages can pass in either direction; connected tells the destructor
    // to undo exactly this.
    componentConnection->connect (controllerConnection.get());
    controllerConnection->connect (componentConnection.get());
    connected = true;
    return true;
}

tresult LoadedComponent::setState (const juce::MemoryBlock& state, HostStream::Size size)
{
    // Each call gets its own stream over the same bytes, read from the start; the component's
    // result is returned and the controller's is not checked.
    HostStream forComponent (size, state);
    const auto result = component->setState (&forComponent);

    // The controller takes the values from the processor they share, not from the bytes.
    HostStream forController (size, state);
    controller->setComponentState (&forController);
    return result;
}

juce::MemoryBlock LoadedComponent::getState()
{
    HostStream stream (HostStream::Size::reported);
    // A failed getState gives an empty block rather than the partial bytes.
    return component->getState (&stream) == kResultOk ? stream.getContent() : juce::MemoryBlock();
}

std::vector<double> LoadedComponent::normalisedParameters()
{
    std::vector<double> values;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        controller->getParameterInfo (i, info);
        values.push_back (controller->getParamNormalized (info.id));
    }

    return values;
}

double LoadedComponent::bypass()
{
    // Returns the first parameter flagged kIsBypass. NaN marks the absence because every value
    // from 0 to 1 could be a real bypass value.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};

        if (controller->getParameterInfo (i, info) == kResultOk &&
            (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return controller->getParamNormalized (info.id);
    }

    return std::numeric_limits<double>::quiet_NaN();
}

bool LoadedComponent::setNormalised (Vst::ParamID id, double value)
{
    return controller->setParamNormalized (id, value) == kResultOk;
}

int64 LoadedComponent::findParameter (const juce::String& title)
{
    // Titles are UTF-16 and are compared exactly after conversion; the int64 return leaves room
    // for -1 beside every 32-bit ParamID.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};

        if (controller->getParameterInfo (i, info) == kResultOk &&
            juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) ==
                title)
            return info.id;
    }

    return -1;
}
