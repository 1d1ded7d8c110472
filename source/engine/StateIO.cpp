#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "StateBlobGuard.h"
#include "StateLimits.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace
{
// The framework's names for a parameter's child in the state tree and its two properties.
const juce::Identifier parameterChildType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

const juce::Identifier editorWidthProperty { "editorWidth" };
const juce::Identifier editorHeightProperty { "editorHeight" };

juce::String parameterIdOf (const juce::ValueTree& child)
{
    return child.getProperty (idProperty).toString();
}

/** An element's attributes, in the framework's XML and in its tree, are a list that every lookup and
    every insertion by name walks from the start, so what is done with them costs their count squared
    (a root with a hundred thousand of them took seconds to restore and half a minute to save). States
    carry a handful. */
constexpr int maxAttributesPerElement = 64;

/** The element's attributes as the next save writes them: with any of the given names it lacks. */
int attributesAsSaved (const juce::XmlElement& element, std::initializer_list<juce::StringRef> addedBySave)
{
    auto count = element.getNumAttributes();
    for (auto name : addedBySave)
        if (! element.hasAttribute (name))
            ++count;
    return count;
}

bool descendantsHaveBoundedAttributes (const juce::XmlElement& element)
{
    // The reader bounds how deep this goes.
    for (auto* child : element.getChildIterator())
        if (child->getNumAttributes() > maxAttributesPerElement || ! descendantsHaveBoundedAttributes (*child))
            return false;
    return true;
}

/** Counted as the save writes them (the root gets the preset name and the editor size, each child a
    value), so that whatever restores saves a state that restores again. */
bool attributeCountsAreBounded (const juce::XmlElement& root)
{
    if (attributesAsSaved (root, { ParameterIds::presetId, editorWidthProperty, editorHeightProperty })
        > maxAttributesPerElement)
        return false;

    for (auto* child : root.getChildIterator())
        if (attributesAsSaved (*child, { valueProperty }) > maxAttributesPerElement
            || ! descendantsHaveBoundedAttributes (*child))
            return false;

    return true;
}

/** XML allows an attribute only once per element, but the framework's reader keeps repeats: reads see
    the first and the writer keeps the last, so a restored value would change at the next save. Only
    the first one counts, as for every other reader. A restored element carries only a few attributes
    (attributeCountsAreBounded), so searching them by name stays linear in the tree. */
void dropRepeatedProperties (juce::ValueTree& tree)
{
    juce::NamedValueSet firstOnes;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (! firstOnes.contains (name))
            firstOnes.set (name, tree.getProperty (name));
    }

    if (firstOnes.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);
        for (const auto& property : firstOnes)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        dropRepeatedProperties (child);
}

/** The framework's number reader overflows an int on an exponent of ten or more digits. Such an
    exponent is beyond any double either way, so nine nines give the same infinity or zero. */
juce::String withBoundedExponent (const juce::String& text)
{
    constexpr int maxExponentDigits = 9;

    auto p = text.getCharPointer().findEndOfWhitespace();
    auto skipSign = [&p]
    {
        if (*p == '-' || *p == '+')
            ++p;
    };
    auto skipDigits = [&p]
    {
        while (p.isDigit())
            ++p;
    };

    skipSign();
    skipDigits();
    if (*p == '.')
    {
        ++p;
        skipDigits();
    }
    if (*p != 'e' && *p != 'E')
        return text;

    ++p;
    skipSign();
    while (*p == '0')
        ++p;

    const auto digitsStart = p;
    skipDigits();
    if (digitsStart.lengthUpTo (p) <= (size_t) maxExponentDigits)
        return text;

    return juce::String (text.getCharPointer(), digitsStart) +
           juce::String::repeatedString ("9", maxExponentDigits) + juce::String (p);
}

/** The framework attaches a parameter to every child whose "id" names it, whatever the child's type,
    and reads "value" as a float. Each such value is read here once, as the framework reads it, and
    kept as a number. One that reads as NaN or infinity would carry NaN into the audio, so it counts
    as missing and the parameter takes its default. */
void readParameterValues (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : restored)
    {
        if (! child.hasProperty (valueProperty) || parameters.getParameter (parameterIdOf (child)) == nullptr)
            continue;

        const auto value = child.getProperty (valueProperty);
        const auto number =
            value.isString() ? withBoundedExponent (value.toString()).getDoubleValue() : (double) value;

        // Beyond the float range (or NaN) the parameter's float would not be finite.
        if (std::abs (number) <= (double) std::numeric_limits<float>::max())
            child.setProperty (valueProperty, number, nullptr);
        else
            child.removeProperty (valueProperty, nullptr);
    }
}

/** The framework resets a parameter without a child to its default; ours keep their current value.
    Their children go after the restored ones, in ascending ID order. */
void appendMissingParameters (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters,
                              const juce::Array<juce::AudioProcessorParameter*>& allParameters)
{
    std::unordered_set<juce::String> restoredIds;
    for (const auto& child : restored)
        restoredIds.insert (parameterIdOf (child));

    juce::StringArray missingIds;
    for (auto* parameter : allParameters)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (restoredIds.count (withId->paramID) == 0)
                missingIds.add (withId->paramID);

    missingIds.sort (false);

    for (const auto& id : missingIds)
    {
        juce::ValueTree child (parameterChildType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, (double) parameters.getRawParameterValue (id)->load(), nullptr);
        restored.appendChild (child, nullptr);
    }
}

/** The framework only writes values that moved since the child was attached, so a child can lack
    "value" or keep a restored text; every saved child carries its parameter's current plain value. */
void writeCurrentValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
        if (auto* value = parameters.getRawParameterValue (parameterIdOf (child)))
            child.setProperty (valueProperty, (double) value->load(), nullptr);
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return parameters.copyState();
    }();
    writeCurrentValues (state, parameters);

    if (auto xml = state.createXml())
    {
        // setAttribute rewrites an existing attribute in place, so restored sizes keep their position.
        xml->setAttribute (editorWidthProperty, editorWidth.load());
        xml->setAttribute (editorHeightProperty, editorHeight.load());
        copyXmlToBinary (*xml, destData);
    }
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes > StateLimits::maxStateBytes || ! StateBlobGuard::isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    // The fixed name, not the tree's current type: a restore on another thread may be replacing the tree.
    if (xml == nullptr || ! xml->hasTagName (stateType) || ! attributeCountsAreBounded (*xml))
        return;

    editorWidth = xml->getIntAttribute (editorWidthProperty, editorWidth);
    editorHeight = xml->getIntAttribute (editorHeightProperty, editorHeight);

    auto restored = juce::ValueTree::fromXml (*xml);
    dropRepeatedProperties (restored);
    readParameterValues (restored, parameters);
    appendMissingParameters (restored, parameters, getParameters());
    const juce::ScopedLock lock (stateLock);
    parameters.replaceState (restored);
    presetManager.ensurePresetName();
}
