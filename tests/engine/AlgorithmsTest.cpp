/*
 * Tests the three shaping functions and the algorithm table declared in engine/Algorithms.h. Small
 * builders fill only the ShaperSettings fields a given shape reads and leave the rest at their
 * defaults. A table of CurveCase rows drives one loop test, which compares each output exactly or
 * within a tolerance. Separate tests check the bit pattern of the full-effect peak and the
 * maximizer's continuity at 1 across curve values. Others check the tube's two-sided limits and
 * slope, NaN propagation, table order, and how an id lookup falls back to the first row.
 */
#include "engine/Algorithms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Arguments are passed through unchecked, so the cases can feed out-of-range percent and curve
// values and see how the shape treats them.
ShaperSettings maximizer (float clip, float effectActive, float effectPercent, float curve)
{
    ShaperSettings settings;
    settings.clip = clip;
    settings.effectActive = effectActive;
    settings.effectPercent = effectPercent;
    settings.curve = curve;
    return settings;
}

ShaperSettings tube (float asymmetry)
{
    ShaperSettings settings;
    settings.asymmetry = asymmetry;
    return settings;
}

ShaperSettings softClip (float makeupGain)
{
    ShaperSettings settings;
    settings.makeupGain = makeupGain;
    return settings;
}

// memcpy copies the float's bytes into an integer without pointer type punning, so a test can
// check the exact bit pattern of a result rather than a nearby value.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// A tolerance equal to exact makes the loop below use EXPECT_EQ. The value nearly fits
// expectations given to three decimals, such as 0.684.
constexpr float exact = 0.0f;
constexpr float nearly = 0.0005f;
const float infinity = std::numeric_limits<float>::infinity();

// A row of the case table: the shape to call, its settings and input, and the expected output with
// the tolerance used to judge it.
struct CurveCase
{
    const char* description;
    ShapeFunction shape;
    ShaperSettings settings;
    float input;
    float expected;
    float tolerance;
};

// Some rows pin clamping by repeating another row's result. For example, effect 150 expects the
// same 0.684 as effect 100, effect -10 the same 0.5 as effect 0, and curve 80 the same 0.750 as
// curve 50.
const CurveCase curveCases[] = {
    { "maximizer full effect, x 0.5", shapeMaximizer, maximizer (1, 1, 100, 0), 0.5f, 0.684f, nearly },
    { "maximizer full effect, x -0.5", shapeMaximizer, maximizer (1, 1, 100, 0), -0.5f, -0.684f, nearly },
    { "maximizer full effect peaks below 1", shapeMaximizer, maximizer (1, 1, 100, 0), 1.5f, 0.9999995f, exact },
    { "maximizer curve 50", shapeMaximizer, maximizer (1, 1, 100, 50), 0.5f, 0.750f, nearly },
    { "maximizer curve -50", shapeMaximizer, maximizer (1, 1, 100, -50), 0.5f, 0.609f, nearly },
    { "maximizer half effect", shapeMaximizer, maximizer (1, 1, 50, 0), 0.5f, 0.592f, nearly },
    { "maximizer unclipped, x 1.5", shapeMaximizer, maximizer (0, 1, 100, 0), 1.5f, 0.750f, nearly },
    { "maximizer unclipped, x 3 limited to 2", shapeMaximizer, maximizer (0, 1, 100, 0), 3.0f, 0.0f, exact },
    { "maximizer effect off, clip on", shapeMaximizer, maximizer (1, 0, 100, 0), 1.7f, 1.0f, exact },
    { "maximizer effect off, clip on, negative", shapeMaximizer, maximizer (1, 0, 100, 0), -1.7f, -1.0f, exact },
    { "maximizer effect off, clip off", shapeMaximizer, maximizer (0, 0, 100, 0), 2.5f, 2.0f, exact },
    { "maximizer effect off passes small input", shapeMaximizer, maximizer (0, 0, 100, 0), 0.3f, 0.3f, exact },
    { "maximizer effect 0 only limits", shapeMaximizer, maximizer (1, 1, 0, 0), 0.5f, 0.5f, exact },
    { "maximizer effect 0 only limits, clip on", shapeMaximizer, maximizer (1, 1, 0, 0), -1.5f, -1.0f, exact },
    { "maximizer effect 150 acts as 100", shapeMaximizer, maximizer (1, 1, 150, 0), 0.5f, 0.684f, nearly },
    { "maximizer effect -10 acts as 0", shapeMaximizer, maximizer (1, 1, -10, 0), 0.5f, 0.5f, exact },
    { "maximizer curve 80 acts as 50", shapeMaximizer, maximizer (1, 1, 100, 80), 0.5f, 0.750f, nearly },
    { "maximizer infinity limited", shapeMaximizer, maximizer (1, 0, 100, 0), infinity, 1.0f, exact },
    { "tube zero", shapeTube, tube (1.4f), 0.0f, 0.0f, exact },
    { "tube knee", shapeTube, tube (1.4f), 0.67f, 0.563f, nearly },
    { "tube x 1", shapeTube, tube (1.4f), 1.0f, 0.640f, nearly },
    { "tube approaches 0.67", shapeTube, tube (1.4f), 10.0f, 0.670f, nearly },
    { "tube x -1", shapeTube, tube (1.4f), -1.0f, -0.583f, nearly },
    { "tube x -10", shapeTube, tube (1.4f), -10.0f, -1.228f, nearly },
    { "soft clip makeup 2", shapeSoftClip, softClip (2.0f), 0.5f, 0.924f, nearly },
    { "soft clip infinity gives makeup", shapeSoftClip, softClip (2.0f), infinity, 2.0f, exact },
    { "soft clip minus infinity", shapeSoftClip, softClip (2.0f), -infinity, -2.0f, exact },
};
} // namespace

TEST (AlgorithmsTest, CurvesGiveTheirEdgeCaseValues)
{
    for (const auto& c : curveCases)
    {
        SCOPED_TRACE (c.description);
        const auto output = c.shape (c.input, c.settings);
        // An equality check against a float works here because every exact row stores the same
        // literal 0.0f.
        if (c.tolerance == exact)
            EXPECT_EQ (output, c.expected);
        else
            EXPECT_NEAR (output, c.expected, c.tolerance);
    }
}

TEST (AlgorithmsTest, FullEffectScaleIsTheFloatBelowOneByEightSteps)
{
    // Bits are compared so that a result a few float steps away from the expected value still
    // fails. The negative input expects the same pattern with only the sign bit set.
    EXPECT_EQ (bitsOf (shapeMaximizer (1.5f, maximizer (1, 1, 100, 0))), 0x3f7ffff8u);
    EXPECT_EQ (bitsOf (shapeMaximizer (-1.5f, maximizer (1, 1, 100, 0))), 0xbf7ffff8u);
}

TEST (AlgorithmsTest, MaximizerPiecesMeetAtOneForEveryCurve)
{
    // 12.5 is exact in float, so the sum lands on -50, -37.5, … , 50 without drift, and all nine
    // curve values are tested, both ends included.
    for (float curve = -50.0f; curve <= 50.0f; curve += 12.5f)
    {
        SCOPED_TRACE (curve);
        const auto settings = maximizer (0, 1, 100, curve);
        // Outputs just below and just above 1 must agree within 1e-4, so the two pieces of the
        // curve meet without a step.
        EXPECT_NEAR (shapeMaximizer (0.99999f, settings), shapeMaximizer (1.00001f, settings), 1.0e-4f);
        EXPECT_NEAR (shapeMaximizer (1.0f, settings), 0.9999995f, 1.0e-6f);
    }

    // At curve 50 the lower piece is 2g - g^2 too.
    for (float x = 0.05f; x < 1.0f; x += 0.1f)
        EXPECT_NEAR (shapeMaximizer (x, maximizer (0, 1, 100, 50)), (2.0f * x - x * x) * 0.9999995f, 1.0e-6f);
}

TEST (AlgorithmsTest, TubeIsAsymmetric)
{
    for (float asymmetry : { 0.8f, 1.4f, 2.0f })
    {
        SCOPED_TRACE (asymmetry);
        // Large negative input tends to minus the asymmetry setting, judged within 1% of it, while
        // large positive input tends to 0.67 for every setting.
        EXPECT_NEAR (shapeTube (-1000.0f, tube (asymmetry)), -asymmetry, 0.01f * asymmetry);
        EXPECT_NEAR (shapeTube (1000.0f, tube (asymmetry)), 0.67f, 0.001f);
        // Slope 1 at the origin from both sides.
        EXPECT_NEAR (shapeTube (1.0e-4f, tube (asymmetry)) / 1.0e-4f, 1.0f, 1.0e-3f);
        EXPECT_NEAR (shapeTube (-1.0e-4f, tube (asymmetry)) / -1.0e-4f, 1.0f, 1.0e-3f);
    }
}

TEST (AlgorithmsTest, NotANumberStaysNotANumber)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE (std::isnan (shapeSoftClip (nan, softClip (1.0f))));
    EXPECT_TRUE (std::isnan (shapeTube (nan, tube (1.4f))));
    // Unlike soft clip, which maps infinity to its makeup gain, the tube turns infinite input into
    // NaN.
    EXPECT_TRUE (std::isnan (shapeTube (infinity, tube (1.4f))));
    EXPECT_TRUE (std::isnan (shapeMaximizer (nan, maximizer (1, 1, 100, 0))));
    EXPECT_TRUE (std::isnan (shapeMaximizer (nan, maximizer (0, 0, 100, 0))));
    EXPECT_TRUE (std::isnan (shapeMaximizer (nan, maximizer (1, 1, 50, 20))));
}

TEST (AlgorithmsTest, TableRowsAreInMenuOrder)
{
    struct Row
    {
        int id;
        const char* name;
        const char* category;
        ShapeFunction shape;
        bool needsDcFilter;
    };
    // Ids run 1, 3, 2 by position, so a row's position and its id differ, and lookups must search
    // by id.
    const Row expected[] = {
        { 1, "Soft Clip", "Saturation", shapeSoftClip, false },
        { 3, "Tube", "Saturation", shapeTube, true },
        { 2, "Maximizer", "Loudness", shapeMaximizer, false },
    };

    ASSERT_EQ (algorithmCount, 3);
    ASSERT_EQ (algorithmTable.size(), (size_t) algorithmCount);

    for (int position = 0; position < algorithmCount; ++position)
    {
        SCOPED_TRACE (position);
        const auto& row = algorithmAt (position);
        // algorithmAt must return a reference into algorithmTable itself, not a copy.
        EXPECT_EQ (&row, &algorithmTable[(size_t) position]);
        EXPECT_EQ (row.id, expected[position].id);
        EXPECT_STREQ (row.name, expected[position].name);
        EXPECT_STREQ (row.category, expected[position].category);
        EXPECT_EQ (row.shape, expected[position].shape);
        EXPECT_EQ (row.needsDcFilter, expected[position].needsDcFilter);
    }
}

TEST (AlgorithmsTest, LookupsByIdFallBackToTheFirstRow)
{
    struct Lookup
    {
        int id;
        int expectedRow; // -1: no row carries the id
    };
    // Ids 0, 4 and -1 belong to no row, which exercises the fallback.
    const Lookup lookups[] = { { 1, 0 }, { 3, 1 }, { 2, 2 }, { 0, -1 }, { 4, -1 }, { -1, -1 } };

    for (const auto& lookup : lookups)
    {
        SCOPED_TRACE (lookup.id);
        const auto* found = findAlgorithm (lookup.id);
        const auto& withDefault = findAlgorithmOrDefault (lookup.id);

        if (lookup.expectedRow < 0)
        {
            EXPECT_EQ (found, nullptr);
            // The fallback is identified by address as row 0, not just by matching contents.
            EXPECT_EQ (&withDefault, &algorithmTable[0]);
            EXPECT_STREQ (withDefault.name, "Soft Clip");
        }
        else
        {
            EXPECT_EQ (found, &algorithmTable[(size_t) lookup.expectedRow]);
            EXPECT_EQ (&withDefault, found);
        }
    }
}
