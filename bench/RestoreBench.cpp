// Cost of restoring a state and of the save that follows: a normal saved state, then every hostile
// shape at a quarter of the size cap and at the cap, so growth with size shows (linear is about 4x).
// Each case runs in a child process of its own under a time budget, so one that hangs or crashes is
// reported as such and the rest still run.
// usage: RestoreBench [seconds per case]

#include "AllocationCounter.h"
#include "BenchHome.h"
#include "HostileStates.h"
#include "engine/PluginProcessor.h"
#include "engine/StateLimits.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int defaultSecondsPerCase = 60;
constexpr int maxRuns = 5;
// Another run only while those so far took less than this in all.
constexpr double moreRunsWithinSeconds = 3.0;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void setPlain (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** What a host saves from a session with a few knobs moved. */
juce::MemoryBlock normalState()
{
    PluginProcessor processor;
    setPlain (processor, ParameterIds::bandInputID (0), HostileStates::bandInputDb);
    setPlain (processor, ParameterIds::crossoverFreqID (0), 250.0f);
    setPlain (processor, ParameterIds::crossoverFreqID (1), 3000.0f);
    setPlain (processor, ParameterIds::bandAlgoID (1), 3.0f);
    setPlain (processor, ParameterIds::bandMixID (1), 60.0f);
    setPlain (processor, ParameterIds::oversampling, 2.0f);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Plain data, so a child can hand it back through a pipe as it is. */
struct Figures
{
    double restoreSeconds = 0.0;
    double saveSeconds = 0.0;
    std::int64_t peakHeapBytes = 0;
    std::int64_t savedBytes = 0;
    int runs = 0;
    bool applied = false;
    char exception[64] {};
};

template <typename Value>
juce::MemoryBlock bytesOf (const Value& value)
{
    return { &value, sizeof (value) };
}

/** Restores the blob into fresh processors and saves again, a few times. */
juce::MemoryBlock measure (const juce::MemoryBlock& blob)
{
    Figures figures;
    std::vector<double> restoreTimes, saveTimes;
    const auto start = Clock::now();

    try
    {
        while (figures.runs < maxRuns && secondsSince (start) < moreRunsWithinSeconds)
        {
            PluginProcessor processor;
            juce::MemoryBlock saved;
            const HeapHighWater heap;

            const auto restoreStart = Clock::now();
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            restoreTimes.push_back (secondsSince (restoreStart));

            const auto saveStart = Clock::now();
            processor.getStateInformation (saved);
            saveTimes.push_back (secondsSince (saveStart));

            figures.peakHeapBytes = std::max (figures.peakHeapBytes, heap.peakAboveStart());
            figures.savedBytes = (std::int64_t) saved.getSize();
            const auto bandInput = processor.parameters.getRawParameterValue (ParameterIds::bandInputID (0));
            figures.applied = juce::approximatelyEqual (bandInput->load(), HostileStates::bandInputDb);
            ++figures.runs;
        }
    }
    catch (const std::exception& e)
    {
        std::strncpy (figures.exception, e.what(), sizeof (figures.exception) - 1);
        return bytesOf (figures);
    }

    figures.restoreSeconds = median (restoreTimes);
    figures.saveSeconds = median (saveTimes);
    return bytesOf (figures);
}

struct ChildOutcome
{
    juce::MemoryBlock output;
    int signal = 0; // what ended the child, if not its own exit
};

/** Runs the work in a child process that the alarm ends after the given time. Processors start timer
    threads, so none is ever made in this process: a fork would copy their locks but not the threads. */
ChildOutcome runInChild (const std::function<juce::MemoryBlock()>& work, int seconds)
{
    int pipeEnds[2];
    std::fflush (stdout);
    const auto child = pipe (pipeEnds) == 0 ? fork() : -1;
    if (child < 0)
    {
        std::perror ("cannot start a case");
        std::exit (1);
    }
    if (child == 0)
    {
        close (pipeEnds[0]);
        alarm ((unsigned) seconds);
        const auto output = work();
        for (size_t written = 0; written < output.getSize();)
        {
            const auto n = write (pipeEnds[1], static_cast<const char*> (output.getData()) + written,
                                  output.getSize() - written);
            if (n <= 0)
                _exit (1);
            written += (size_t) n;
        }
        _exit (0);
    }

    close (pipeEnds[1]);
    juce::MemoryOutputStream output;
    char buffer[1 << 16];
    for (ssize_t n; (n = read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        output.write (buffer, (size_t) n);
    close (pipeEnds[0]);

    int status = 0;
    waitpid (child, &status, 0);
    return { output.getMemoryBlock(), WIFSIGNALED (status) ? WTERMSIG (status) : 0 };
}

juce::String formatBytes (std::int64_t bytes)
{
    constexpr double kibi = 1024.0;
    if ((double) bytes < kibi * kibi)
        return juce::String ((double) bytes / kibi, 1) + " KiB";
    return juce::String ((double) bytes / (kibi * kibi), 1) + " MiB";
}

juce::String formatMilliseconds (double seconds) { return juce::String (seconds * 1000.0, 3); }

struct Row
{
    bool overBudget = false;
    double restoreSeconds = 0.0; // zero when there is no figure
};

/** Runs one case and prints its row; growth is shown against a quarter-size restore time when given. */
Row runCase (const juce::String& name, const juce::MemoryBlock& blob, int seconds, double quarterRestore)
{
    std::printf ("%-28s %10zu  ", name.toRawUTF8(), blob.getSize());

    const auto outcome = runInChild ([&blob] { return measure (blob); }, seconds);
    if (outcome.signal == SIGALRM)
    {
        std::printf ("over %d s\n", seconds);
        return { true };
    }
    if (outcome.signal != 0)
    {
        std::printf ("crashed (signal %d, %s)\n", outcome.signal, strsignal (outcome.signal));
        return {};
    }

    Figures figures;
    if (outcome.output.getSize() != sizeof (figures))
    {
        std::printf ("ended without figures\n");
        return {};
    }
    std::memcpy (&figures, outcome.output.getData(), sizeof (figures));
    if (figures.exception[0] != 0)
    {
        std::printf ("threw %s\n", figures.exception);
        return {};
    }

    const auto growth = quarterRestore > 0.0 ? juce::String (figures.restoreSeconds / quarterRestore, 1) + "x"
                                             : juce::String();
    std::printf ("%12s %7s %11s %10s %10s %7s %4d\n", formatMilliseconds (figures.restoreSeconds).toRawUTF8(),
                 growth.toRawUTF8(), formatMilliseconds (figures.saveSeconds).toRawUTF8(),
                 formatBytes (figures.savedBytes).toRawUTF8(), formatBytes (figures.peakHeapBytes).toRawUTF8(),
                 figures.applied ? "yes" : "no", figures.runs);
    return { false, figures.restoreSeconds };
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : defaultSecondsPerCase;
    const ScopedBenchHome home;

    constexpr auto fullBytes = StateLimits::maxStateBytes;
    constexpr auto quarterBytes = fullBytes / 4;
    const auto quarterShapes = HostileStates::shapes (quarterBytes);
    const auto fullShapes = HostileStates::shapes (fullBytes);

    std::printf ("State restore (setStateInformation) and the save after it (getStateInformation), each into a\n"
                 "fresh processor: median of up to %d runs. Growth: restore time over that at a quarter of the\n"
                 "size. Peak heap: most heap in use above the start during restore and save. %d s per case.\n\n",
                 maxRuns, seconds);
    std::printf ("%-28s %10s  %12s %7s %11s %10s %10s %7s %4s\n", "case", "bytes", "restore ms", "growth",
                 "save ms", "saved", "peak heap", "applied", "runs");

    const auto normal = runInChild (normalState, seconds);
    if (normal.signal != 0 || normal.output.isEmpty())
    {
        std::printf ("the normal state could not be made (signal %d)\n", normal.signal);
        return 1;
    }
    runCase ("normal", normal.output, seconds, 0.0);

    for (size_t i = 0; i < fullShapes.size(); ++i)
    {
        // Restores grow at least linearly: one over the budget at a quarter is over it at full size.
        const auto quarter = runCase (quarterShapes[i].name, quarterShapes[i].blob, seconds, 0.0);
        if (quarter.overBudget)
            std::printf ("%-28s %10zu  skipped: over the budget at a quarter of the size\n",
                         fullShapes[i].name.toRawUTF8(), fullShapes[i].blob.getSize());
        else
            runCase (fullShapes[i].name, fullShapes[i].blob, seconds, quarter.restoreSeconds);
    }
    return 0;
}
