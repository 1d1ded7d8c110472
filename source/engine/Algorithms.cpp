/*
 * Holds the algorithm table and finds rows in it by id, by id with a fallback, or by position.
 */
#include "Algorithms.h"

const std::array<AlgorithmInfo, algorithmCount> algorithmTable { {
    { 1, "Soft Clip", "Saturation", shapeSoftClip, false },
    { 3, "Tube", "Saturation", shapeTube, true },
    { 2, "Maximizer", "Loudness", shapeMaximizer, false },
} };

const AlgorithmInfo* findAlgorithm (int id)
{
    // Linear search over the three rows. Example: id 3 finds row 1, Tube.
    for (const auto& row : algorithmTable)
        if (row.id == id)
            return &row;

    return nullptr;
}

const AlgorithmInfo& findAlgorithmOrDefault (int id)
{
    if (const auto* row = findAlgorithm (id))
        return *row;

    return algorithmTable.front();
}

const AlgorithmInfo& algorithmAt (int position)
{
    // Precondition: position must be 0 ... algorithmCount - 1, because the index is used as it
    // stands.
    return algorithmTable[(size_t) position];
}
