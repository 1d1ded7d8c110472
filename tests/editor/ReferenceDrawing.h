#pragma once

// The window's moving areas drawn the plain way, every pixel every time, with no cached layer, no kept
// path or text and no partial repaint: what the optimised drawing must match.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace ReferenceDrawing
{
struct MeterState
{
    int channels = 1;
    std::array<float, 2> levels {}, holds {};
    float minDb = -96.0f, maxDb = 6.0f;
};

/** The analyser: black, the grid, the area under the levels and its outline. */
void drawAnalyser (juce::Graphics& g, juce::Rectangle<int> bounds, const std::array<float, 512>& levels);

/** The lane: the add handle at the pointer's x when given, the crossovers' lines and labels (none
    highlighted, none edited), then the band's tint. */
void drawLane (juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<float>& crossovers, int band,
               std::optional<float> handleX);

/** The meter: background, readout, and per channel ticks, bar, hold line and outline. */
void drawMeter (juce::Graphics& g, juce::Rectangle<int> bounds, const MeterState& state);
} // namespace ReferenceDrawing
