#pragma once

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
