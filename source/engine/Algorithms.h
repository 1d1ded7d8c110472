#pragma once

#include "ShapingCurves.h"

#include <array>

/** One row of the algorithm table. */
struct AlgorithmInfo
{
    int id;
    const char* name;
    const char* category; // menu group: rows with equal texts share a group
    ShapeFunction shape;
    bool needsDcFilter;   // the curve is asymmetric, so its output carries DC
};

constexpr int algorithmCount = 3;

/** Read-only, in menu order; the ids are not in row order. Row 0 is the fallback. */
extern const std::array<AlgorithmInfo, algorithmCount> algorithmTable;

/** The row carrying this id, or nullptr. Any thread. */
const AlgorithmInfo* findAlgorithm (int id);
/** The row carrying this id, else row 0 ("Soft Clip"). Any thread. */
const AlgorithmInfo& findAlgorithmOrDefault (int id);
/** The row at position 0 to algorithmCount - 1. */
const AlgorithmInfo& algorithmAt (int position);
