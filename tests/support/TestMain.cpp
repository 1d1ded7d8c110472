// Test main: every run gets its own HOME (and so its own Documents folder), and JUCE's message
// thread is this thread.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if ZELMORTIX_TEST_ON_X11
 #include "X11Session.h"
#endif

#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
#if ZELMORTIX_TEST_ON_X11
    X11Session::prepareProcess();
#endif

    std::string home = "/tmp/zelmortix-test-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return 1;
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
