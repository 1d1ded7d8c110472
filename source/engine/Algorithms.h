#pragma once

#include <array>

/** A band's control values, filled once per block and handed to the shaping function for every sample. */
struct ShaperSettings
{
    int algorithmId = 1;
    float clip = 1.0f;          // 0 or 1
    float inputGain = 1.0f;     // linear, target of the input smoother
    float inputDb = 0.0f;
    float targetGain = 1.0f;    // linear
    float targetDb = 0.0f;
    float asymmetry = 1.4f;     // 0.8 to 2.0
    float effectActive = 1.0f;  // 0 or 1
    float effectPercent = 0.0f; // 0 to 100
    float curve = 0.0f;         // -50 to 50
    float outputDb = 0.0f;
    float masterDb = 0.0f;
    bool eqActive = false;
    float makeupGain = 1.0f;    // Soft Clip makeup; the shaping loop passes the smoothed value
};

/** One shaping curve: a sample in, a sample out. Pure, allocation-free, audio thread. */
using ShapeFunction = float (*) (float sample, const ShaperSettings& settings);

/** One row of the algorithm table. */
struct AlgorithmInfo
{
    int id;
    const char* name;
    const char* category; // menu group: rows with equal texts share a group
    ShapeFunction shape;
    bool needsDcFilter;   // the curve is asymmetric, so its output carries DC
};

float shapeSoftClip (float x, const ShaperSettings& settings);
float shapeTube (float x, const ShaperSettings& settings);
float shapeMaximizer (float x, const ShaperSettings& settings);

constexpr int algorithmCount = 3;

/** Read-only, in menu order; the ids are not in row order. Row 0 is the fallback. */
extern const std::array<AlgorithmInfo, algorithmCount> algorithmTable;

/** The row carrying this id, or nullptr. Any thread. */
const AlgorithmInfo* findAlgorithm (int id);
/** The row carrying this id, else row 0 ("Soft Clip"). Any thread. */
const AlgorithmInfo& findAlgorithmOrDefault (int id);
/** The row at position 0 to algorithmCount - 1. */
const AlgorithmInfo& algorithmAt (int position);
