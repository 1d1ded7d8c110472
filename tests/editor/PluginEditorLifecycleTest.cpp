/*
 * Tests how PluginEditor's construction and destruction interact with the processor that outlives
 * it. Areas covered: the editorOpen flag, the preset-change callback, processor-owned analyser and
 * meter components that are reattached on every open and detached on close, one shared look kept
 * alive until the last window closes, clamping of the stored selected band, and ending host
 * gestures when a window closes mid-drag. DeletionWatcher samples editorOpen at the moment each
 * watched child is deleted. The helper functions tell whether a component, or the Desktop default,
 * currently uses MyLookAndFeel.
 */
#include "EditorStateHelpers.h"
#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "PaintTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Notes the processor's editorOpen flag as each watched component is destroyed. */
class DeletionWatcher : public juce::ComponentListener
{
public:
    explicit DeletionWatcher (PluginProcessor& p) : processor (p) {}

    void watch (juce::Component& component) { component.addComponentListener (this); }

    // Deregisters itself as each component dies, so no listener registration remains on a deleted
    // component.
    void componentBeingDeleted (juce::Component& component) override
    {
        flagsSeen.push_back (processor.editorOpen.load());
        component.removeComponentListener (this);
    }

    PluginProcessor& processor;
    std::vector<bool> flagsSeen;
};

bool usesOurLook (juce::Component& component)
{
    // dynamic_cast yields null unless the component's effective look is a MyLookAndFeel or derived
    // from it.
    return dynamic_cast<MyLookAndFeel*> (&component.getLookAndFeel()) != nullptr;
}

bool defaultIsOurLook()
{
    return dynamic_cast<MyLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST (PluginEditorLifecycle, EditorOpenIsSetLastAndClearedBeforeAnyMemberGoes)
{
    PluginProcessor processor;
    auto editor = std::make_unique<PluginEditor> (processor);
    EXPECT_TRUE (processor.editorOpen.load());

    DeletionWatcher watcher (processor);
    // The processor's analyser and meter are skipped because they outlive the editor and are never
    // deleted here.
    for (auto* child : editor->getChildren())
        if (child != &processor.spectrumAnalyzer && child != &processor.levelMeter)
            watcher.watch (*child);

    editor.reset();
    // At least 15 children must have been watched. Otherwise the all-false loop below would prove
    // little.
    ASSERT_GE (watcher.flagsSeen.size(), 15u);
    for (auto open : watcher.flagsSeen)
        EXPECT_FALSE (open);
    EXPECT_FALSE (processor.editorOpen.load());

    EXPECT_EQ (processor.spectrumAnalyzer.getParentComponent(), nullptr) << "the analyser lives on, detached";
    EXPECT_EQ (processor.levelMeter.getParentComponent(), nullptr);
}

TEST (PluginEditorLifecycle, PresetChangesReachTheEditorOnlyWhileItIsOpen)
{
    PluginProcessor processor;
    auto editor = std::make_unique<PluginEditor> (processor);

    processor.presetManager.setPresetName ("Warm Master");
    // The new name reaches the button asynchronously, so messages are pumped until it appears.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->presetButton.getButtonText() == "Warm Master"; }));

    editor.reset();
    // Closing must leave the preset manager's callback empty.
    EXPECT_FALSE (processor.presetManager.onPresetChanged);

    // The asynchronous update after closing must not call into the deleted editor.
    processor.presetManager.setPresetName ("Gentle Glue");
    // Pumps any update already queued before the close. The test passes if that update does not
    // reach the deleted editor.
    pumpMessages (50);
    EXPECT_EQ (processor.presetManager.getPresetName(), "Gentle Glue");
}

TEST (PluginEditorLifecycle, ReopeningShowsTheSameProcessorAgain)
{
    PluginProcessor processor;
    for (int i = 0; i < 3; ++i)
    {
        PluginEditor editor (processor);
        // Each new editor puts the processor's analyser and meter back at the same child indexes,
        // 6 and 9.
        EXPECT_EQ (editor.getIndexOfChildComponent (&processor.spectrumAnalyzer), 6);
        EXPECT_EQ (editor.getIndexOfChildComponent (&processor.levelMeter), 9);
        editor.setSize (1000 + 100 * i, 600);
    }
    // The last editor was sized 1000 + 100 x 2 = 1200, and that width stays with the processor
    // after it closes.
    EXPECT_EQ (processor.editorWidth.load(), 1200);
}

TEST (PluginEditorLifecycle, AnOpenWindowKeepsItsLookWhenAnotherWindowCloses)
{
    // Both orders of closing: the window that stays open never falls back to the framework's look.
    for (bool closeLaterFirst : { true, false })
    {
        SCOPED_TRACE (closeLaterFirst ? "later closed first" : "earlier closed first");
        PluginProcessor first, second;
        auto earlier = std::make_unique<PluginEditor> (first);
        auto later = std::make_unique<PluginEditor> (second);
        EXPECT_EQ (&earlier->lookAndFeel.get(), &later->lookAndFeel.get()) << "one look for every window";

        // Both loop passes close one window and keep the other, covering each order of closing.
        auto& closing = closeLaterFirst ? later : earlier;
        auto& staying = closeLaterFirst ? earlier : later;
        auto& stayingProcessor = closeLaterFirst ? first : second;
        closing.reset();

        EXPECT_TRUE (defaultIsOurLook());
        EXPECT_TRUE (usesOurLook (staying->masterLabel));
        EXPECT_TRUE (usesOurLook (staying->oversamplingBox));
        EXPECT_TRUE (usesOurLook (stayingProcessor.levelMeter));
        // The master knob draws with FilmstripView, so it must not report MyLookAndFeel.
        EXPECT_TRUE (usesOurLook (staying->masterSlider) == false) << "the knob keeps its film-strip look";

        // Its default-font text is still drawn in Inter Bold.
        juce::Label probe ({}, "Probe 123");
        // Font(20) names no typeface. It must still come out pixel-identical to Inter Bold while
        // the remaining window keeps the look installed.
        probe.setFont (juce::Font (20.0f));
        probe.setBounds (0, 0, 200, 30);
        probe.setColour (juce::Label::textColourId, juce::Colours::white);
        juce::Label bold ({}, "Probe 123");
        bold.setFont (juce::Font (staying->lookAndFeel->boldTypeface).withHeight (20.0f));
        bold.setBounds (0, 0, 200, 30);
        bold.setColour (juce::Label::textColourId, juce::Colours::white);
        const auto a = paintToImage (probe);
        const auto b = paintToImage (bold);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);

        staying.reset();
        EXPECT_FALSE (defaultIsOurLook()) << "with no window open the framework's own look is back";
    }
}

TEST (PluginEditorLifecycle, StoredBandIsBroughtIntoRangeBeforeTheStripAndLaneSeeIt)
{
    struct Case
    {
        juce::var stored;
        int band;
    };
    // The stored band is clamped to 0..5 and truncated, so 2.7 becomes 2 and 6 becomes 5. Numeric
    // strings are parsed. Void, non-numeric strings, NaN, infinity and arrays fall back to 0,
    // while 1e300 clamps to 5.
    const std::vector<Case> cases{
        { {}, 0 },
        { 3, 3 },
        { 5, 5 },
        { 6, 5 },
        { -1, 0 },
        { 2.7, 2 },
        { "4", 4 },
        { "vier", 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { 1.0e300, 5 },
        { juce::var (juce::Array<juce::var>{ 1, 2 }), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        PluginProcessor processor;
        // A void case means the property is never set, so the editor's default applies.
        if (! c.stored.isVoid())
            processor.setStateProperty (ParameterIds::selectedBand, c.stored);

        PluginEditor editor (processor);
        EXPECT_EQ (editor.crossoverView.selectedBand, c.band);
        // The strip's title counts bands from 1, so band 0 is "BAND 1".
        EXPECT_EQ (bandStripTitle (editor.bandControlView), "BAND " + juce::String (c.band + 1));
    }
}

TEST (PluginEditorLifecycle, StoredBandFromARestoredStateOpensThatBand)
{
    PluginProcessor processor;
    processor.setStateProperty (ParameterIds::selectedBand, 3);
    juce::MemoryBlock blob;
    // Round-trips the state through a blob, so the band must survive serialisation into a second
    // processor.
    processor.getStateInformation (blob);

    PluginProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    PluginEditor editor (restored);
    EXPECT_EQ (editor.crossoverView.selectedBand, 3);
    EXPECT_EQ (bandStripTitle (editor.bandControlView), "BAND 4");
}

TEST (PluginEditorLifecycle, SelectingABandStoresItAndPointsTheStripAtIt)
{
    PluginProcessor processor;
    PluginEditor editor (processor);

    // Calls the crossover view's callback directly, as a click on a band would.
    editor.crossoverView.onBandSelected (2);
    // The default of -1 separates "never stored" from any real band.
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 2);
    EXPECT_EQ (bandStripTitle (editor.bandControlView), "BAND 3");
}

TEST (PluginEditorLifecycle, ClosingTheWindowWhileAKnobIsHeldEndsTheHostsGesture)
{
    // Covers the master knob and two band-strip knobs, which are found by their captions.
    for (const auto* caption : { "MASTER", "FREQ", "TARGET" })
    {
        SCOPED_TRACE (caption);
        PluginProcessor processor;
        EditorTestSupport::HostProbe probe (processor);
        auto editor = std::make_unique<PluginEditor> (processor);
        auto* knob = juce::String (caption) == "MASTER"
                         ? &editor->masterSlider
                         : EditorTestSupport::knobCaptioned (editor->bandControlView, caption);
        ASSERT_NE (knob, nullptr);

        EditorTestSupport::pressAndHold (*knob);
        // A held knob must have left at least one gesture begun but not ended before the close.
        ASSERT_FALSE (EditorTestSupport::unbalancedGestures (probe.events()).isEmpty());

        editor.reset();
        // An empty string means every begin the host saw was matched by an end. On failure, the
        // full event list is printed.
        EXPECT_EQ (EditorTestSupport::unbalancedGestures (probe.events()), juce::String())
            << EditorTestSupport::HostProbe::describe (probe.events());
    }
}
