// The window's moving areas as a screen shows them: painted once whole, then after each update only
// where the components asked to be repainted, as the window system does. Every update must leave the
// pixels the plain drawing of the same state gives, and a steady frame must build nothing on the heap.

#include "AllocationCounter.h"
#include "MessagePump.h"
#include "PaintTesting.h"
#include "ProcessorHelpers.h"
#include "ReferenceDrawing.h"
#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Where a cached layer is composited the pixels may differ by rounding, never by more.
constexpr int tolerance = 2;

// The components keep their state for the window alone; the plain drawing reads it through these.
struct AnalyserState : SpectrumAnalyzer
{
    static const std::array<float, numDisplayPoints>& levelsOf (const SpectrumAnalyzer& analyser)
    {
        return analyser.*(&AnalyserState::displayLevels);
    }

    static const juce::Path& strokedOutlineOf (const SpectrumAnalyzer& analyser)
    {
        return analyser.*(&AnalyserState::outline);
    }
};

struct MeterReading : LevelMeterComponent
{
    static ReferenceDrawing::MeterState of (const LevelMeterComponent& meter)
    {
        ReferenceDrawing::MeterState state;
        state.channels = meter.*(&MeterReading::displayChannels);
        state.levels = meter.*(&MeterReading::displayLevel);
        state.holds = meter.*(&MeterReading::holdLevel);
        state.minDb = meter.*(&MeterReading::minDb);
        state.maxDb = meter.*(&MeterReading::maxDb);
        return state;
    }
};

/** Collects what the window's components ask to have repainted, in the editor's coordinates. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& ownerToWatch) : owner (ownerToWatch)
    {
        region.ensureStorageAllocated (maxRectangles);
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // Unmerged, in storage kept from the start: the allocations counted are the window's, not the
        // recorder's.
        region.addWithoutMerging (area.getIntersection (owner.getLocalBounds()));
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> region;

private:
    static constexpr int maxRectangles = 1024;
    juce::Component& owner;
};

/** A graphics context that draws nothing and keeps its clip as one rectangle, in fixed storage: what
    the components' own paint code allocates shows without the renderer's allocations. */
class NothingDrawn : public juce::LowLevelGraphicsContext
{
public:
    /** Starts a paint of this area. */
    void reset (juce::Rectangle<int> clip)
    {
        depth = 0;
        states[0] = { clip, {} };
    }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override
    {
        state().origin += o;
        state().clip -= o;
    }
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state().clip = state().clip.getIntersection (r);
        return ! isClipEmpty();
    }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return clipToRectangle (list.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override
    {
        if (r.contains (state().clip))
            state().clip = {};
    }
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return state().clip.intersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return states[(size_t) depth].clip; }
    bool isClipEmpty() const override { return states[(size_t) depth].clip.isEmpty(); }
    void saveState() override
    {
        states[(size_t) depth + 1] = state();
        ++depth;
    }
    void restoreState() override { --depth; }
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::Rectangle<int> clip;
        juce::Point<int> origin;
    };
    State& state() { return states[(size_t) depth]; }

    std::array<State, 64> states {};
    int depth = 0;
    juce::Font font;
};

juce::AudioBuffer<float> toneBlock (double hz, float gain, int numChannels, int blockIndex)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::Random random (blockIndex);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto n = (double) (blockIndex * blockSize + i);
        const auto value = gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / sampleRate)
                           + 0.02f * (2.0f * random.nextFloat() - 1.0f);
        for (int channel = 0; channel < numChannels; ++channel)
            block.setSample (channel, i, value * (channel == 0 ? 1.0f : 0.7f));
    }
    return block;
}

// Public: the steps of the table below drive it from lambdas.
class WindowPixels : public ::testing::Test
{
public:
    WindowPixels()
    {
        ProcessorHelpers::prepare (processor, sampleRate, blockSize);
        editor = std::make_unique<PluginEditor> (processor);
        editor->setVisible (true);
        recorder = new RepaintRecorder (*editor);
        editor->setCachedComponentImage (recorder); // the editor owns it
        screen = paintScaled();
        recorder->region.clear();
    }

    /** The whole window as a display of this many pixels per point shows it. */
    juce::Image paintScaled()
    {
        juce::Image image (juce::Image::ARGB, physical (editor->getWidth()), physical (editor->getHeight()), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, false);
        return image;
    }

    int physical (int points) const { return juce::roundToInt ((float) points * scale); }

    ~WindowPixels() override { editor.reset(); }

    /** The audio thread's handover for one block, then the analyser's and the meter's ticks. */
    void showAudio (double hz, float gain, int numChannels = 2)
    {
        const auto block = toneBlock (hz, gain, numChannels, blockCount++);
        for (int i = 0; i < 8; ++i)
            processor.spectrumAnalyzer.pushBuffer (block);
        processor.levelMeter.pushBuffer (block);
        processor.spectrumAnalyzer.timerCallback();
        processor.levelMeter.timerCallback();
    }

    /** Runs the window's timers until the lane has asked for a whole repaint. */
    void letTheLaneLook()
    {
        const auto lane = editor->crossoverView.getBounds();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return recorder->region.containsRectangle (lane); }));
    }

    /** Runs the window's timers until the lane has looked at the parameters at least once more: a timer
        started now with a longer period than the lane's fires only after the lane's next tick. */
    void letTheLaneTick()
    {
        struct Probe : juce::Timer
        {
            void timerCallback() override
            {
                fired = true;
                stopTimer();
            }
            bool fired = false;
        } probe;
        probe.startTimer (100);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.fired; }));
    }

    /** Paints what was asked for onto the screen, as the window system does, until nothing is asked for:
        a paint may ask for more (the lane reports a band it had to bring into range). */
    void repaintAsked()
    {
        if (screen.getWidth() != physical (editor->getWidth()) || screen.getHeight() != physical (editor->getHeight()))
            screen = juce::Image (juce::Image::ARGB, physical (editor->getWidth()), physical (editor->getHeight()),
                                  true);

        for (int round = 0; round < 4 && ! recorder->region.isEmpty(); ++round)
        {
            // As the window system merges them: a clip of overlapping rectangles would draw twice.
            juce::RectangleList<int> asked;
            for (const auto& area : recorder->region)
                asked.add (area);
            recorder->region.clear();
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (asked);
            editor->paintEntireComponent (g, false);
        }
        EXPECT_TRUE (recorder->region.isEmpty()) << "the window keeps asking to be repainted";
    }

    /** The window as the plain drawing paints the same state. */
    juce::Image expected()
    {
        auto image = paintScaled();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto analyserBounds = editor->analyserArea;
        ReferenceDrawing::drawAnalyser (g, analyserBounds, AnalyserState::levelsOf (processor.spectrumAnalyzer));

        std::vector<float> crossovers;
        for (size_t i = 0; i < (size_t) ParameterIds::numCrossovers; ++i)
            if (const auto hz = ProcessorHelpers::plain (processor, ParameterIds::crossoverFreqID (i));
                hz < ParameterIds::crossoverActiveBelowHz)
                crossovers.push_back (hz);
        std::sort (crossovers.begin(), crossovers.end());
        const auto band = juce::jlimit (0, (int) crossovers.size(),
                                        (int) processor.getStateProperty (ParameterIds::selectedBand, 0));
        ReferenceDrawing::drawLane (g, analyserBounds, crossovers, band, pointerX);
        ReferenceDrawing::drawMeter (g, editor->meter->getBounds(), MeterReading::of (processor.levelMeter));
        return image;
    }

    /** How the screen differs from the plain drawing in an area of the window given in points; the
        worst pixel in the screen's own pixels. */
    struct Difference
    {
        int worst = 0;
        juce::Point<int> where; // of the worst pixel
        int pixels = 0;         // beyond the tolerance
    };

    Difference differenceIn (juce::Rectangle<int> pointArea, const juce::Image& want) const
    {
        const juce::Rectangle<int> area (physical (pointArea.getX()), physical (pointArea.getY()),
                                         physical (pointArea.getWidth()), physical (pointArea.getHeight()));
        Difference difference;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto d = colourDistance (screen.getPixelAt (x, y), want.getPixelAt (x, y));
                difference.pixels += d > tolerance ? 1 : 0;
                if (d > difference.worst)
                {
                    difference.worst = d;
                    difference.where = { x, y };
                }
            }
        return difference;
    }

    /** The largest difference between the screen and the plain drawing in each of the window's areas. */
    void expectScreenMatches (const char* step)
    {
        repaintAsked();
        const auto want = expected();
        const std::pair<const char*, juce::Rectangle<int>> areas[] {
            { "analyser and lane", editor->analyserArea },
            { "meter", editor->meter->getBounds() },
            { "band strip", editor->bandControlView.getBounds() },
        };

        for (const auto& [name, pointArea] : areas)
        {
            const auto difference = differenceIn (pointArea, want);
            EXPECT_LE (difference.worst, tolerance)
                << step << ": " << name << " differs most at " << difference.where.toString() << ", "
                << difference.pixels << " pixels beyond the tolerance";
        }
    }

    /** The pointer moves over the lane to this x (a y away from every label), as a user moves it. */
    void movePointerTo (float x)
    {
        auto& lane = editor->crossoverView;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { x, 200.0f },
                                      juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &lane, &lane, now, {},
                                      now, 0, false);
        lane.mouseMove (event);
        pointerX = x;
    }

    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
    std::optional<float> pointerX; // where the lane shows its add handle
    RepaintRecorder* recorder = nullptr;
    juce::Image screen;
    int blockCount = 0;
    float scale = 1.0f; // the display's pixels per point
};

/** The window on a display of some pixels per point, as a desktop or host scale makes it. */
class ScaledWindowPixels : public WindowPixels,
                           public ::testing::WithParamInterface<float>
{
public:
    ScaledWindowPixels()
    {
        scale = GetParam();
        screen = paintScaled();
    }
};

INSTANTIATE_TEST_SUITE_P (Scales, ScaledWindowPixels, ::testing::Values (1.0f, 1.5f));

TEST_P (ScaledWindowPixels, EveryUpdateLeavesThePixelsOfThePlainDrawing)
{
    struct Step
    {
        const char* name;
        std::function<void (WindowPixels&)> update;
    };

    const auto hostSets = [] (WindowPixels& t, const juce::String& id, float value)
    { ProcessorHelpers::setPlain (t.processor, id, value); };

    const Step steps[] {
        { "first spectrum", [] (WindowPixels& t) { t.showAudio (1000.0, 0.5f); } },
        { "spectrum moves", [] (WindowPixels& t) { t.showAudio (3000.0, 0.9f); } },
        { "spectrum falls", [] (WindowPixels& t) { t.showAudio (300.0, 0.01f); } },
        { "half a second of a moving spectrum",
          [] (WindowPixels& t)
          {
              for (int frame = 0; frame < 30; ++frame)
              {
                  t.showAudio (100.0 * std::pow (1.2, frame), 0.05f + 0.03f * (float) (frame % 7));
                  t.expectScreenMatches ("moving spectrum");
              }
          } },
        { "automation adds crossovers",
          [&] (WindowPixels& t)
          {
              hostSets (t, ParameterIds::crossoverFreqID (0), 250.0f);
              hostSets (t, ParameterIds::crossoverFreqID (1), 4000.0f);
              t.letTheLaneLook();
          } },
        { "spectrum under the lines", [] (WindowPixels& t) { t.showAudio (250.0, 0.7f); } },
        { "another band",
          [] (WindowPixels& t)
          {
              t.processor.setStateProperty (ParameterIds::selectedBand, 2);
              t.letTheLaneLook();
          } },
        { "slope tilts the spectrum",
          [&] (WindowPixels& t)
          {
              hostSets (t, ParameterIds::spectrumSlope, 4.0f); // the last choice, +6 dB per octave
              t.showAudio (4000.0, 0.6f);
          } },
        { "preset moves a crossover",
          [&] (WindowPixels& t)
          {
              hostSets (t, ParameterIds::crossoverFreqID (1), 1200.0f);
              t.letTheLaneLook();
          } },
        { "pointer over the lane", [] (WindowPixels& t) { t.movePointerTo (600.5f); } },
        { "spectrum under the pointer", [] (WindowPixels& t) { t.showAudio (6000.0, 0.8f); } },
        { "pointer moves", [] (WindowPixels& t) { t.movePointerTo (90.25f); } },
        { "larger window",
          [] (WindowPixels& t)
          {
              t.editor->setSize (1500, 900);
              t.showAudio (500.0, 0.8f);
          } },
        { "mono feed", [] (WindowPixels& t) { t.showAudio (800.0, 1.5f, 1); } },
        { "smallest window again",
          [] (WindowPixels& t)
          {
              t.editor->setSize (1000, 600);
              t.showAudio (2000.0, 0.3f);
          } },
        { "automation sets a crossover to 1000 Hz",
          [&] (WindowPixels& t)
          {
              hostSets (t, ParameterIds::crossoverFreqID (1), 1000.0f);
              t.letTheLaneLook();
          } },
        { "automation moves the crossover and back between two ticks, spectra in between",
          [&] (WindowPixels& t)
          {
              // No message runs until the undo, so the lane's timer cannot look in between.
              hostSets (t, ParameterIds::crossoverFreqID (1), 1300.0f);
              // The analyser's strips repaint the lane's part over them, with the crossover at 1300 Hz.
              t.showAudio (1300.0, 0.7f);
              t.repaintAsked();
              t.showAudio (700.0, 0.5f);
              t.repaintAsked();
              hostSets (t, ParameterIds::crossoverFreqID (1), 1000.0f);

              // The case at work: the strips show the moved crossover until the lane repaints them.
              const auto ghost = t.differenceIn (t.editor->analyserArea, t.expected());
              EXPECT_GT (ghost.pixels, 0) << "the analyser's strips drew no moved crossover";

              t.letTheLaneTick();
          } },
    };

    expectScreenMatches ("opened");
    for (const auto& step : steps)
    {
        step.update (*this);
        expectScreenMatches (step.name);
    }
}

TEST_F (WindowPixels, AtRestTheLaneAsksForNoRepaintAfterTheAnalysersStrips)
{
    ProcessorHelpers::setPlain (processor, ParameterIds::crossoverFreqID (0), 300.0f);
    ProcessorHelpers::setPlain (processor, ParameterIds::crossoverFreqID (1), 3000.0f);
    processor.setStateProperty (ParameterIds::selectedBand, 1);
    movePointerTo (600.5f);
    letTheLaneLook();
    repaintAsked();
    letTheLaneTick();
    repaintAsked();

    // The strips paint the lane's part over them with the look it asked for: nothing of it is stale.
    for (int frame = 0; frame < 10; ++frame)
    {
        showAudio (200.0 * (frame + 1), 0.5f);
        EXPECT_TRUE (recorder->region.intersectsRectangle (editor->analyserArea)) << "frame " << frame;
        repaintAsked();
        letTheLaneTick();
        EXPECT_FALSE (recorder->region.intersectsRectangle (editor->analyserArea)) << "frame " << frame;
        repaintAsked();
    }
}

TEST_F (WindowPixels, AScaledWindowGetsTheGridAtItsOwnPixels)
{
    showAudio (1000.0, 0.5f);
    const auto& analyser = processor.spectrumAnalyzer;
    const auto bounds = analyser.getLocalBounds();

    // A desktop or host scale of 2 paints through a doubled transform onto twice the pixels.
    constexpr float displayScale = 2.0f;
    const auto paintAtScale = [&] (const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, (int) displayScale * bounds.getWidth(), (int) displayScale * bounds.getHeight(),
                           true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        draw (g);
        return image;
    };

    const auto shown = paintAtScale ([&] (juce::Graphics& g)
                                    { processor.spectrumAnalyzer.paintEntireComponent (g, false); });
    const auto want = paintAtScale ([&] (juce::Graphics& g)
                                   { ReferenceDrawing::drawAnalyser (g, bounds, AnalyserState::levelsOf (analyser)); });

    auto worst = 0;
    juce::Point<int> where;
    for (int y = 0; y < want.getHeight(); ++y)
        for (int x = 0; x < want.getWidth(); ++x)
            if (const auto d = colourDistance (shown.getPixelAt (x, y), want.getPixelAt (x, y)); d > worst)
            {
                worst = d;
                where = { x, y };
            }
    EXPECT_LE (worst, tolerance) << "the analyser differs most at " << where.toString();
}

TEST_F (WindowPixels, SteadyFramesBuildNothingOnTheHeapButTheFrameworksStrokeOfTheCurve)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc";

    ProcessorHelpers::setPlain (processor, ParameterIds::crossoverFreqID (0), 300.0f);
    ProcessorHelpers::setPlain (processor, ParameterIds::crossoverFreqID (1), 3000.0f);
    processor.setStateProperty (ParameterIds::selectedBand, 1);

    // A moving spectrum and a steady level: the meter's readout keeps its text, as at rest.
    juce::AudioBuffer<float> steady (2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (steady.getWritePointer (channel), 0.25f, blockSize);

    // The framework's stroker builds its scratch lists on the heap at every call, whatever the caller
    // keeps; that is the one allocation a paint may make outside the renderer. The analyser strokes the
    // parts of its curve that it paints, at once.
    juce::Path stroked;
    const auto strokerAllocations = [&]
    {
        const auto& outline = AnalyserState::strokedOutlineOf (processor.spectrumAnalyzer);
        juce::PathStrokeType (1.0f).createStrokedPath (stroked, outline);
        const ScopedAllocationCounter counter;
        juce::PathStrokeType (1.0f).createStrokedPath (stroked, outline);
        return counter.count();
    };

    NothingDrawn context;
    struct Counts
    {
        std::size_t timers = 0, lane = 0, painting = 0, stroker = 0;
    } counts;

    const auto frame = [&] (int index, bool counted)
    {
        const auto block = toneBlock (200.0 + 37.0 * index, 0.5f, 2, index);
        for (int i = 0; i < 8; ++i)
            processor.spectrumAnalyzer.pushBuffer (block);
        processor.levelMeter.pushBuffer (steady);

        std::size_t timers = 0, lane = 0, painting = 0, stroker = 0;
        {
            const ScopedAllocationCounter counter;
            processor.spectrumAnalyzer.timerCallback();
            processor.levelMeter.timerCallback();
            timers = counter.count();
        }
        {
            const ScopedAllocationCounter counter;
            pumpMessages (40); // the lane's own period, in which it looks at the parameters
            lane = counter.count();
        }
        {
            // Rectangle by rectangle, so that the window's backdrop is left out where the analyser and
            // the meter cover it, as the renderer leaves it out.
            for (const auto& area : recorder->region)
            {
                {
                    const ScopedAllocationCounter counter;
                    context.reset (area);
                    juce::Graphics g (context);
                    editor->paintEntireComponent (g, false);
                    painting += counter.count();
                }
                if (area.intersects (editor->analyserArea))
                    stroker += strokerAllocations();
            }
        }

        if (counted)
        {
            counts.timers += timers;
            counts.lane += lane;
            counts.painting += painting;
            counts.stroker += stroker;
        }
        recorder->region.clear();
    };

    for (int i = 0; i < 40; ++i)
        frame (i, false);
    for (int i = 40; i < 80; ++i)
        frame (i, true);

    EXPECT_EQ (counts.timers, 0u);
    EXPECT_EQ (counts.lane, 0u);
    EXPECT_GT (counts.stroker, 0u);
    EXPECT_EQ (counts.painting, counts.stroker);
}
} // namespace
