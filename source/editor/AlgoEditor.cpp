/*
 * This is a combo box listing the shaping algorithms under one heading per category, built from
 * algorithmTable. It is kept in step with a band's parameter through a ParameterAttachment.
 * Parameter changes select items under an ignoreCallbacks guard, and user picks are written back
 * as one gesture.
 */
#include "AlgoEditor.h"

#include "engine/Algorithms.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Beyond any algorithm id; keeps the truncation to int defined for wild values. */
constexpr float largestTruncatedValue = 1.0e6f;

bool sameCategory (const AlgorithmInfo& a, const AlgorithmInfo& b)
{
    return juce::String (a.category) == juce::String (b.category);
}
} // namespace

AlgoEditor::AlgoEditor()
{
    populateItems();
    addListener (this);
}

AlgoEditor::~AlgoEditor() = default;

void AlgoEditor::populateItems()
{
    clear (juce::dontSendNotification);

    for (auto row = algorithmTable.begin(); row != algorithmTable.end(); ++row)
    {
        // A category is handled only at its first row. For categories A, B, A, this gives heading
        // A with rows 1 and 3, then heading B with row 2.
        const auto seenBefore = std::any_of (
            algorithmTable.begin(), row, [&] (const auto& earlier) { return sameCategory (earlier, *row); });
        if (seenBefore)
            continue;

        addSectionHeading (row->category);
        for (auto member = row; member != algorithmTable.end(); ++member)
            if (sameCategory (*member, *row))
                addItem (member->name, member->id);
    }
}

void AlgoEditor::attachToParameter (juce::RangedAudioParameter& parameter)
{
    // The old attachment is released first, so it stops following its parameter before the new one
    // starts.
    attachment.reset();
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float value) { selectAlgorithmForValue (value, juce::sendNotificationSync); });

    selectAlgorithmForValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
}

void AlgoEditor::selectAlgorithmForValue (float value, juce::NotificationType notification)
{
    // While the guard is set, the synchronous comboBoxChanged that setSelectedId may trigger
    // returns early instead of writing the value back.
    const juce::ScopedValueSetter<bool> followingParameter (ignoreCallbacks, true);

    // Values outside int range and NaN (whose comparison is false) become 0. Otherwise the value
    // truncates toward zero, so 2.9 becomes 2.
    const auto id = std::abs (value) < largestTruncatedValue ? (int) value : 0;
    setSelectedId (findAlgorithmOrDefault (id).id, notification);
}

void AlgoEditor::comboBoxChanged (juce::ComboBox*)
{
    // Before attachToParameter there is nowhere to write the choice.
    if (ignoreCallbacks || attachment == nullptr)
        return;

    attachment->setValueAsCompleteGesture ((float) getSelectedId());
}
