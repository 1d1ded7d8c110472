#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for the life of the object, so the preset manager's
    Documents folder belongs to this process; the folder is removed again on destruction. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemporaryHome)
};
