/*
 * Tests the algorithm chooser, a combo box bound to one band's algorithm parameter. The tests
 * cover its menu layout, how a user's pick becomes one gesture on the parameter, and how a host
 * value selects an item without echoing back. They also cover how plain values map to items and
 * how rebinding moves the chooser to another band. The Chooser fixture owns a processor, a chooser
 * bound to one band's algorithm parameter and a HostProbe that records what reaches the host. It
 * also counts onChange calls, so each test can check how often the strip would hear a change.
 */
#include "editor/AlgoEditor.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;
using Kind = HostProbe::Kind;

namespace
{
// Band is 0-based while the id text is 1-based, so band 0 gives band_algo_1 and band 3 gives
// band_algo_4, as the tests below rely on. The returned parameter is dereferenced without a check,
// so band must be below the band count.
juce::RangedAudioParameter& algorithmParameter (PluginProcessor& processor, int band)
{
    return *processor.parameters.getParameter (ParameterIds::bandAlgoID ((juce::uint64) band));
}

/** The item id a user gets by picking this text from the menu. */
int idOfItem (juce::ComboBox& box, const juce::String& text)
{
    // Returns 0 when no item has this text; JUCE item ids are never 0, so that id selects nothing.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return box.getItemId (i);
    return 0;
}

// Member order matters: the processor exists before the chooser is bound to its parameter, and the
// chooser is destroyed before the processor it is bound to.
struct Chooser
{
    explicit Chooser (int band = 0)
    {
        // Set before binding, so any notification sent by the binding itself would be counted too;
        // the user-choice test expects exactly one change in total.
        chooser.onChange = [this] { ++changes; };
        chooser.attachToParameter (algorithmParameter (processor, band));
    }

    PluginProcessor processor;
    AlgoEditor chooser;
    HostProbe probe { processor };
    int changes = 0;
};
} // namespace

// Walks the root menu in order. Headings carry no id worth checking, and each algorithm item's id
// is its algorithm id, so the items are grouped by category rather than sorted: Tube is the second
// item but has id 3.
TEST (AlgoEditor, MenuHasOneHeadingPerCategoryAndAlgorithmIdsAsItemIds)
{
    AlgoEditor chooser;

    struct Entry
    {
        juce::String text;
        bool heading;
        int id;
    };
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (*chooser.getRootMenu()); it.next();)
        entries.push_back ({ it.getItem().text, it.getItem().isSectionHeader, it.getItem().itemID });

    const std::vector<Entry> expected { { "Saturation", true, 0 },
                                       { "Soft Clip", false, 1 },
                                       { "Tube", false, 3 },
                                       { "Loudness", true, 0 },
                                       { "Maximizer", false, 2 } };
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].text, expected[i].text) << "entry " << i;
        EXPECT_EQ (entries[i].heading, expected[i].heading) << entries[i].text;
        if (! expected[i].heading)
        {
            EXPECT_EQ (entries[i].id, expected[i].id) << entries[i].text;
        }
    }
}

// A pick must reach the host as begin, one value, end, all on band_algo_1, and the item id becomes
// the plain value. For example, picking Tube writes 3.0.
TEST (AlgoEditor, UserChoiceWritesTheAlgorithmIdAsOneGesture)
{
    const struct
    {
        const char* item;
        float expectedValue;
    } cases[] = { { "Tube", 3.0f }, { "Maximizer", 2.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // A fresh fixture per case, so the events and the change count start empty.
        Chooser fixture;

        choose (fixture.chooser, idOfItem (fixture.chooser, c.item));

        EXPECT_EQ (plainValue (fixture.processor, "band_algo_1"), c.expectedValue);
        const auto events = fixture.probe.events();
        ASSERT_EQ (events.size(), 3u) << HostProbe::describe (events);
        EXPECT_EQ (events[0].kind, Kind::gestureBegin);
        EXPECT_EQ (events[1].kind, Kind::value);
        EXPECT_EQ (events[2].kind, Kind::gestureEnd);
        for (const auto& event : events)
            EXPECT_EQ (event.parameterID, "band_algo_1");
        EXPECT_EQ (fixture.changes, 1) << "the strip hears the choice once";
    }
}

// With the host already at 3 (Tube), picking Tube again must produce no gesture and no value;
// clear() drops anything recorded while the host set the value.
TEST (AlgoEditor, ChoosingTheSelectedItemSendsNothing)
{
    Chooser fixture;
    fixture.probe.hostSets ("band_algo_1", 3.0f);
    fixture.probe.clear();

    choose (fixture.chooser, idOfItem (fixture.chooser, "Tube"));

    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
}

// The host's change shows once the message queue is drained: it selects item 2 and fires onChange
// once, yet nothing goes back to the host.
TEST (AlgoEditor, HostChangeSelectsTheItemOnceAndSendsNothingBack)
{
    Chooser fixture;

    fixture.probe.hostSets ("band_algo_1", 2.0f);
    drainMessages();

    EXPECT_EQ (fixture.chooser.getSelectedId(), 2);
    EXPECT_EQ (fixture.changes, 1);
    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
}

// The plain value is truncated toward zero to find an item id, so 2.9 gives 2 and 1.99 gives 1.
// Values with no matching item, such as 0, 7 or -0.5 (which truncates to 0), fall back to the
// first row, id 1.
TEST (AlgoEditor, ValueSelectsByTruncationWithTheFirstRowAsFallback)
{
    const struct
    {
        float value;
        int expectedId;
    } cases[] = { { 2.9f, 2 }, { 0.0f, 1 }, { 7.0f, 1 }, { 3.0f, 3 }, { 1.99f, 1 }, { -0.5f, 1 } };

    AlgoEditor chooser;
    for (const auto& c : cases)
    {
        // dontSendNotification, so only the selection is checked here, not the listeners.
        chooser.selectAlgorithmForValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (chooser.getSelectedId(), c.expectedId) << "value " << c.value;
    }
}

// Binding to a parameter already at 3 must show item 3 at once, without calling onChange and
// without writing to the host.
TEST (AlgoEditor, BindingShowsTheValueWithoutNotifyingAnyone)
{
    PluginProcessor processor;
    HostProbe probe (processor);
    probe.hostSets ("band_algo_4", 3.0f);

    AlgoEditor chooser;
    int changes = 0;
    chooser.onChange = [&] { ++changes; };
    chooser.attachToParameter (algorithmParameter (processor, 3));
    drainMessages();

    EXPECT_EQ (chooser.getSelectedId(), 3);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (probe.events().empty()) << HostProbe::describe (probe.events());
}

// After rebinding from band 0 to band 1, a pick writes band_algo_2 only, and band_algo_1 keeps 1.
// Later host changes to band_algo_1 no longer move the chooser or call onChange.
TEST (AlgoEditor, RebindingFollowsTheNewBandOnly)
{
    Chooser fixture (0);
    fixture.chooser.attachToParameter (algorithmParameter (fixture.processor, 1));
    fixture.changes = 0;

    choose (fixture.chooser, idOfItem (fixture.chooser, "Maximizer"));
    EXPECT_EQ (plainValue (fixture.processor, "band_algo_2"), 2.0f);
    EXPECT_EQ (plainValue (fixture.processor, "band_algo_1"), 1.0f);

    // Reset after the pick, so only host-driven changes are counted from here on.
    fixture.changes = 0;
    fixture.probe.hostSets ("band_algo_1", 3.0f);
    drainMessages();
    EXPECT_EQ (fixture.chooser.getSelectedId(), 2) << "band 1 is no longer followed";
    EXPECT_EQ (fixture.changes, 0);
}
