/*
 * Makes test signals, reads and writes WAV files, and measures levels for the command-line host.
 * generate fills every channel with the same samples, scaled to a peak level in dBFS. readWav and
 * writeWav convert between files and float buffers. peakDb and rmsDb report one channel in dB,
 * with a -200 dB floor for silence.
 */
#include "SignalFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace SignalFiles
{
juce::AudioBuffer<float> generate (const juce::String& kind, int numChannels, double sampleRate, double seconds,
                                   double frequencyHz, float levelDb)
{
    // Rounded to the nearest sample, and negative lengths become 0. For example, 2 s at 48000 Hz
    // gives 96000 samples.
    const auto numSamples = juce::jmax (0, (int) std::lround (seconds * sampleRate));
    // The peak level as a linear gain; -6 dB gives about 0.501.
    const auto gain = juce::Decibels::decibelsToGain (levelDb);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    // A fixed seed makes the noise the same on every run.
    juce::Random random (1234);
    for (int i = 0; i < numSamples; ++i)
    {
        float value = 0.0f;
        // The kind is checked on each sample. An unknown kind returns an empty buffer with no
        // channels, which run treats as an unknown signal. With zero samples the loop never runs,
        // so an unknown kind then returns a silent buffer that still has its channels.
        if (kind == "sine")
            value = (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
        else if (kind == "noise")
            value = random.nextFloat() * 2.0f - 1.0f;
        else if (kind == "impulse")
            value = i == 0 ? 1.0f : 0.0f;
        else
            return {};

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value * gain);
    }

    return buffer;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::WavAudioFormat format;
    // Passing true hands the stream to the reader, so the reader deletes it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        error = "cannot read WAV file " + file.getFullPathName();
        return false;
    }

    // Sized from the file's header; both channel flags are set, so every channel of the file is
    // read.
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    // FileOutputStream appends to a file that already exists, so the old file is removed first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName();
        return false;
    }

    // Released only after the writer exists, because the writer deletes the stream; if creation
    // fails, the unique_ptr still owns the stream and frees it.
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

float peakDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    // The -200 dB floor keeps a silent channel from giving minus infinity.
    return juce::Decibels::gainToDecibels (buffer.getMagnitude (channel, 0, buffer.getNumSamples()), -200.0f);
}

float rmsDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()), -200.0f);
}
} // namespace SignalFiles
