#pragma once

#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

/** Transparent lane over the spectrum analyser: shows the active crossovers on a logarithmic
    20 Hz ... 22 kHz axis, lets the user add, drag, remove, nudge and type them, and picks the band the
    band strip shows. The only editor code that writes the crossover parameters. Message thread. */
class CrossoverView : public juce::Component
{
public:
    explicit CrossoverView (PluginProcessor& pluginProcessor);
    ~CrossoverView() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Called with the 0-based band when the lane selects one (a press on a band, or a stored band
        brought back into range). */
    std::function<void (int)> onBandSelected;
    /** Selected band, 0 ... number of crossovers. */
    int selectedBand = 0;

private:
    using Crossovers = std::array<float, ParameterIds::numCrossovers>;

    /** Everything a paint of the lane draws from: two equal looks draw the same pixels. */
    struct Look
    {
        Crossovers frequencies {};
        int numCrossovers = 0;
        int selectedBand = 0;
        int dragIndex = -1;
        int highlightIndex = -1;
        int editingIndex = -1;
        bool hovering = false;
        bool dragging = false;
        float hoverX = 0.0f;
        int width = 0;
        int height = 0;

        auto tie() const
        {
            return std::tie (frequencies, numCrossovers, selectedBand, dragIndex, highlightIndex, editingIndex,
                             hovering, dragging, hoverX, width, height);
        }
        bool operator!= (const Look& other) const { return tie() != other.tie(); }
    };

    /** Looks at the parameters every period and repaints where automation, a preset or a restored state
        changed what the lane shows, or where a paint in between drew another look. */
    class TimerImpl : public juce::Timer
    {
    public:
        explicit TimerImpl (CrossoverView& viewToRepaint) : view (viewToRepaint) {}
        void timerCallback() override;

    private:
        CrossoverView& view;
        JUCE_DECLARE_NON_COPYABLE (TimerImpl)
    };

    float frequencyToX (float frequencyHz) const;
    float xToFrequency (float x) const;
    juce::Rectangle<float> getLabelBounds (int index) const;
    juce::Rectangle<int> getEditorBounds (int index) const;
    /** Index of the crossover whose line is closest to x and closer than maxDistance, else -1. */
    int findCrossoverNear (float x, float maxDistance) const;
    /** Moves crossover index towards wantedHz, kept 20 Hz from its neighbours and within 20 Hz ... topHz. */
    void moveCrossover (int index, float wantedHz, float topHz);
    void addCrossoverAt (float x);
    /** The active crossovers the parameters hold now, ascending; returns how many. */
    int readActiveCrossovers (Crossovers& active) const;
    void refreshCrossoversFromParameters();
    /** The look a paint would draw now, with these crossovers and the stored band. */
    Look lookOf (const Crossovers& active, int count, int band) const;
    /** At each tick: repaints the lane whole when its look differs from the look it last asked for, else
        the parts that paints since drew with another look. */
    void repaintIfLookChanged();
    /** Builds the lines, labels and handle of a new look, so frames that repeat it build nothing. */
    void prepareDrawing (const Look& look);
    void loadCrossoversFromState();
    void pushCrossoversToParameters();
    void openFrequencyEditor (int index);
    /** Keeps the edited crossover, and the highlight on it, named by their indices after the lane
        inserted or removed the crossover at changedIndex while an edit is open. */
    void followEditedCrossover (int changedIndex, bool inserted);
    void commitFrequencyEdit();
    void closeFrequencyEditor();
    void drawAddHandle (juce::Graphics& g) const;
    void drawCrossovers (juce::Graphics& g) const;
    void drawSelectedBand (juce::Graphics& g) const;

    juce::AudioProcessorValueTreeState& parameters;
    /** Only for the locked accessors of the state tree's own properties. */
    PluginProcessor& processor;
    std::vector<float> frequencies; // active crossovers in Hz, ascending
    int numCrossovers = 0;
    float hoverX = 0.0f;
    bool hovering = false;
    bool dragging = false;
    int dragIndex = -1;
    int highlightIndex = -1;
    std::unique_ptr<juce::TextEditor> frequencyEditor;
    int editingIndex = -1;
    // The look the timer last had repainted whole; the look the pieces below were built for.
    std::optional<Look> shownLook, preparedLook;
    // Where paints since the timer last asked for a repaint drew a look other than shownLook: the
    // repaints of other components paint the lane's part over them with the look of that moment, and
    // the look may be back to shownLook by the next tick.
    juce::Rectangle<int> staleArea;
    const juce::Font crossoverLabelFont;
    std::array<juce::Path, ParameterIds::numCrossovers> linePaths;
    std::array<juce::String, ParameterIds::numCrossovers> labelTexts;
    juce::Path handleDashes, handleRing, handleAcross, handleDown;
    // Last member, so it stops before anything it repaints is destroyed.
    TimerImpl timer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverView)
};
