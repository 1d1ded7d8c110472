// Command-line VST3 host: loads Zelmortix as a DAW would, renders a signal or WAV file through it
// and reports latency and output level.

#include "PluginLoader.h"
#include "SignalFiles.h"

#include <iostream>

namespace
{
// Printed to stderr by main whenever parse fails.
const char* const usage = R"(usage: zelmortix-host [options]
  --plugin PATH         VST3 bundle (default: the one this build made, or $ZELMORTIX_VST3)
  --list                print the parameters and exit
  --state FILE          restore a state blob or .preset file before processing
  --set ID=TEXT         set a parameter by its plug-in ID from its display text (repeatable)
  --input FILE.wav      process this file instead of a generated signal
  --signal KIND         sine (default), noise or impulse
  --freq HZ             sine frequency (default 1000)
  --level DB            generated peak level in dBFS (default -6)
  --seconds S           generated length (default 2)
  --rate HZ             sample rate for generated signals (default 48000)
  --channels N          1 or 2 (default 2)
  --block N             block size (default 512)
  --output FILE.wav     write the processed audio
  --save-state FILE     write the plug-in's state after processing
)";

// Defaults for everything run needs. The plugin member calls defaultBundle when Options is
// constructed, so ZELMORTIX_VST3 is read once, before parsing.
struct Options
{
    juce::File plugin = PluginLoader::defaultBundle();
    bool list = false;
    // A default-constructed File means the option was not given; run tests each one against
    // juce::File().
    juce::File state, input, output, saveState;
    juce::StringArray settings;
    juce::String signal = "sine";
    double frequency = 1000.0, seconds = 2.0, sampleRate = 48000.0;
    float levelDb = -6.0f;
    int channels = 2, blockSize = 512;
};

// Each option except --list takes the next argument as its value. An option with no value after
// it, or any unknown option, makes parse return false. Numbers are not validated except for two
// cases: --channels is clamped to 1..2, so 5 becomes 2, and --block is at least 1, so 0 becomes 1.
// Text that is not a number, such as "--freq abc", reads as 0.
bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;
        // Moves i onto the value, so the for loop then skips past it.
        auto next = [&] { return juce::String (argv[++i]); };
        auto file = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile (next()); };

        if (arg == "--list")
            options.list = true;
        else if (! hasValue)
            return false;
        else if (arg == "--plugin")
            options.plugin = file();
        else if (arg == "--state")
            options.state = file();
        else if (arg == "--set")
            options.settings.add (next());
        else if (arg == "--input")
            options.input = file();
        else if (arg == "--output")
            options.output = file();
        else if (arg == "--save-state")
            options.saveState = file();
        else if (arg == "--signal")
            options.signal = next();
        else if (arg == "--freq")
            options.frequency = next().getDoubleValue();
        else if (arg == "--level")
            options.levelDb = next().getFloatValue();
        else if (arg == "--seconds")
            options.seconds = next().getDoubleValue();
        else if (arg == "--rate")
            options.sampleRate = next().getDoubleValue();
        else if (arg == "--channels")
            options.channels = juce::jlimit (1, 2, next().getIntValue());
        else if (arg == "--block")
            options.blockSize = juce::jmax (1, next().getIntValue());
        else
            return false;
    }
    return true;
}

// One tab-separated line per parameter: its 1-based index, a name of up to 64 characters, the
// current value as text with its label, and whether it can be automated.
void listParameters (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        std::cout << parameter->getParameterIndex() + 1 << "\t" << parameter->getName (64) << "\t"
                  << parameter->getCurrentValueAsText() << " " << parameter->getLabel() << "\t"
                  << (parameter->isAutomatable() ? "automatable" : "not automatable") << "\n";
}

// Splits each setting at its first '='. The ID goes to findParameter, and the rest is parsed as
// display text by the parameter itself. Settings apply in order, and the first unknown ID stops
// the loop with the earlier ones already set.
bool applySettings (juce::AudioPluginInstance& instance, const juce::StringArray& settings)
{
    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        auto* parameter = PluginLoader::findParameter (instance, id);
        if (parameter == nullptr)
        {
            std::cerr << "unknown parameter " << id << "\n";
            return false;
        }
        parameter->setValueNotifyingHost (parameter->getValueForText (setting.fromFirstOccurrenceOf ("=", false, false)));
    }
    return true;
}

// Processes the buffer in place: each block is a view into audio's own channels, and only the last
// block may be shorter. For example, 96000 samples in blocks of 512 give 187 full blocks and one
// of 256.
void render (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        instance.processBlock (block, midi);
    }
}

// Order matters. The audio comes first because a WAV file's own rate replaces the sample rate used
// to load the instance. --list returns before any layout, state or setting is applied. State is
// restored before the --set values, so those override it.
int run (const Options& options)
{
    juce::AudioBuffer<float> audio;
    auto sampleRate = options.sampleRate;
    juce::String error;

    if (options.input != juce::File())
    {
        if (! SignalFiles::readWav (options.input, audio, sampleRate, error))
            return (std::cerr << error << "\n", 1);
    }
    else
    {
        audio = SignalFiles::generate (options.signal, options.channels, sampleRate, options.seconds,
                                       options.frequency, options.levelDb);
        if (audio.getNumChannels() == 0)
            return (std::cerr << "unknown signal " << options.signal << "\n", 1);
    }

    auto instance = PluginLoader::load (options.plugin, sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return (std::cerr << error << "\n", 1);

    if (options.list)
        return (listParameters (*instance), 0);

    // More than two channels is refused before the plug-in is asked about the layout.
    if (audio.getNumChannels() > 2 || ! PluginLoader::setChannelCount (*instance, audio.getNumChannels()))
        return (std::cerr << "the plug-in takes mono or stereo, not " << audio.getNumChannels() << " channels\n", 1);

    if (options.state != juce::File())
    {
        juce::MemoryBlock blob;
        if (! options.state.loadFileAsData (blob))
            return (std::cerr << "cannot read " << options.state.getFullPathName() << "\n", 1);
        instance->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    if (! applySettings (*instance, options.settings))
        return 1;

    // VST3 delivers parameter changes with the next block: one silent block, then a fresh prepare,
    // as a host restarting playback, so the latency below is the one of the chosen settings.
    instance->prepareToPlay (sampleRate, options.blockSize);
    // One block of silence is enough to deliver the pending parameter changes before the second
    // prepare.
    juce::AudioBuffer<float> silence (audio.getNumChannels(), options.blockSize);
    silence.clear();
    render (*instance, silence, options.blockSize);
    instance->releaseResources();
    instance->prepareToPlay (sampleRate, options.blockSize);

    render (*instance, audio, options.blockSize);
    // Lets queued notifications from the instance run before its latency and state are read below.
    PluginLoader::pumpMessages (50);
    instance->releaseResources();

    std::cout << "plug-in: " << instance->getName() << "\n"
              << "sample rate: " << sampleRate << " Hz, block " << options.blockSize << ", "
              << audio.getNumChannels() << " channel(s), " << audio.getNumSamples() << " samples\n"
              << "latency: " << instance->getLatencySamples() << " samples\n";

    // Levels are of the processed audio; digital silence reports the -200 dB floor from
    // SignalFiles.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        std::cout << "channel " << channel + 1 << ": peak " << juce::String (SignalFiles::peakDb (audio, channel), 2)
                  << " dBFS, rms " << juce::String (SignalFiles::rmsDb (audio, channel), 2) << " dBFS\n";

    // Runs after the report has been printed, so a failed write still leaves the report on stdout.
    if (options.output != juce::File() && ! SignalFiles::writeWav (options.output, audio, sampleRate, error))
        return (std::cerr << error << "\n", 1);

    if (options.saveState != juce::File())
    {
        juce::MemoryBlock blob;
        instance->getStateInformation (blob);
        if (! options.saveState.replaceWithData (blob.getData(), blob.getSize()))
            return (std::cerr << "cannot write " << options.saveState.getFullPathName() << "\n", 1);
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's message manager, which VST3 hosting and the message pumping in PluginLoader
    // rely on.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Options options;

    if (! parse (argc, argv, options))
    {
        std::cerr << usage;
        return 2;
    }

    return run (options);
}
