#pragma once

#include <juce_core/juce_core.h>

/** What the logo's about menu names. The maker has no public site yet, so the address is reserved. */
namespace AboutMenuSettings
{
inline const juce::String productName{ "Zelmortix" };
inline const juce::String versionPrefix{ "Version " };
inline const juce::String versionNumber{ "1.0.1" };
inline const juce::String webAddress{ "https://quorvandel.example" };
inline const juce::String webItemText{ "quorvandel.example" };
inline const juce::String firstLine{ "Multiband saturation by Quorvandel" };
inline const juce::String secondLine{ "Free software under the GPL-3.0" };

enum ItemIds
{
    webItemId = 2,
    versionItemId,
    firstLineItemId,
    secondLineItemId
};
} // namespace AboutMenuSettings
