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

        juce::String error;
        instance = PluginLoader::load (PluginLoader::defaultBundle(), sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_TRUE (PluginLoader::setChannelCount (*instance, 2));
        instance->prepareToPlay (sampleRate, blockSize);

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

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<AudioFeeder> feeder;
};
