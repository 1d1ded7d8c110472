#pragma once

#include "AudioFeeder.h"
#include "PluginLoader.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <memory>

/** The built module loaded as a host loads it, stereo, prepared, with audio flowing from a thread of
    its own for the whole test; the audio must stay finite throughout. Needs an X display. */
class HostedAudioFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        ASSERT_TRUE (X11Session::hasDisplay()) << "needs an X display (CTest runs this under xvfb-run)";

        instance = loadPrepared();
        ASSERT_NE (instance, nullptr);

        feeder = std::make_unique<AudioFeeder> (*instance, sampleRate, blockSize);
        feeder->start();
    }

    void TearDown() override
    {
        if (feeder != nullptr)
        {
            feeder->stop();
            EXPECT_GT (feeder->blocksProcessed(), 0);
            EXPECT_TRUE (feeder->outputWasAlwaysFinite());
        }
        feeder.reset();
        if (instance != nullptr)
            instance->releaseResources();
    }

    /** One more instance of the module, stereo and prepared; null, with the failure recorded, if it
        cannot be had. */
    static std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
    {
        juce::String error;
        auto loaded = PluginLoader::load (PluginLoader::defaultBundle(), sampleRate, blockSize, error);
        EXPECT_NE (loaded, nullptr) << error;
        if (loaded == nullptr)
            return nullptr;
        if (! PluginLoader::setChannelCount (*loaded, 2))
        {
            ADD_FAILURE() << "the plug-in refuses stereo";
            return nullptr;
        }
        loaded->prepareToPlay (sampleRate, blockSize);
        return loaded;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<AudioFeeder> feeder;
};
