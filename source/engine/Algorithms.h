#pragma once

/** A band's control values, handed to the shaping function for every sample. */
struct ShaperSettings
{
    int algorithmId = 1;
};
