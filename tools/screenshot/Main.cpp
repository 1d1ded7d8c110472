// Opens the built plug-in's window as a host does, with audio flowing so the analyser and meter move,
// and writes what the screen shows as a PNG.
// usage: zelmortix-screenshot OUTPUT.png [SECONDS]   (needs an X display; scripts/screenshot.sh gives one)

#include "AudioFeeder.h"
#include "HostWindow.h"
#include "PluginLoader.h"
#include "X11Session.h"

#include <iostream>

namespace
{
// One sample rate and block size go to loading, to prepareToPlay and to the feeder, so the blocks
// the feeder sends match what the plug-in was prepared for (256 samples at 48 kHz is about 5.3 ms
// a block).
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

int takeScreenshot (const juce::File& output, double seconds)
{
    // Checked before loading the plug-in, so a missing display fails fast without building an
    // instance.
    if (! X11Session::hasDisplay())
    {
        std::cerr << "no X display (run it through scripts/screenshot.sh)\n";
        return 1;
    }

    juce::String error;
    // A failed load or a refused stereo layout both end here with exit code 1; exit code 2 is kept
    // for usage errors.
    auto instance = PluginLoader::load (PluginLoader::defaultBundle(), sampleRate, blockSize, error);
    if (instance == nullptr || ! PluginLoader::setChannelCount (*instance, 2))
    {
        std::cerr << "could not load the plug-in: " << error << "\n";
        return 1;
    }

    // A few crossovers, so the picture shows a multiband set-up.
    for (const auto& [id, hz] : std::vector<std::pair<const char*, float>>{ { "crossover_freq_1", 180.0f },
                                                                            { "crossover_freq_2", 1200.0f },
                                                                            { "crossover_freq_3", 6000.0f } })
        if (auto* parameter = PluginLoader::findParameter (*instance, id))
            parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (hz)));

    // The plug-in is prepared before the feeder starts, because the feeder's thread calls
    // processBlock as soon as it runs.
    instance->prepareToPlay (sampleRate, blockSize);
    AudioFeeder feeder (*instance, sampleRate, blockSize);
    feeder.start();

    // The window lives in its own scope: pumping messages lets the editor paint and show audio,
    // the grab happens while it is still open, and leaving the scope closes the editor before the
    // feeder stops.
    juce::Image picture;
    {
        HostWindow window (*instance);
        PluginLoader::pumpMessages ((int) (seconds * 1000.0));
        picture = X11Session::capture (window);
    }

    // Audio stops before releaseResources, so processBlock is no longer running when the plug-in
    // frees its resources.
    feeder.stop();
    instance->releaseResources();

    if (! picture.isValid())
    {
        std::cerr << "could not grab the window\n";
        return 1;
    }

    // JUCE's FileOutputStream writes after any existing content, so an old file is removed first
    // to avoid appending to it.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << picture.getWidth() << " x "
              << picture.getHeight() << ")\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: zelmortix-screenshot OUTPUT.png [SECONDS]\n";
        return 2;
    }

    // Runs before ScopedJuceInitialiser_GUI, which opens the display.
    X11Session::prepareProcess();
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto output =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // A non-numeric argument reads as 0.0; jlimit then clamps it, so "abc" gives 0.2 s and "120"
    // gives 60 s.
    const auto seconds = argc == 3 ? juce::String (argv[2]).getDoubleValue() : 2.0;
    return takeScreenshot (output, juce::jlimit (0.2, 60.0, seconds));
}
