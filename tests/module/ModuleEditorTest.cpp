#include "HostedPlugin.h"

#include <cmath>

using ModuleEditor = HostedPlugin;

namespace
{
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

// Hosts may build the editor without showing it, and must be able to do so on a machine without a display.
TEST_F (ModuleEditor, EditorIsBuiltAndClosedWithoutADisplayWhileAudioIsProcessed)
{
    ASSERT_TRUE (instance->hasEditor());
    prepare (2);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        auto audio = noise (2, blockSize * 8);
        process (audio);
        EXPECT_TRUE (allFinite (audio));

        instance->editorBeingDeleted (editor.get());
        editor.reset();

        auto after = noise (2, blockSize * 4);
        process (after);
        EXPECT_TRUE (allFinite (after));
    }
}
