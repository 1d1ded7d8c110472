/*
 * Points HOME at a new, uniquely named folder under /tmp, clears two XDG variables, and deletes
 * the folder on destruction.
 */
#include "TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TemporaryHome::TemporaryHome()
{
    std::string path = "/tmp/zelmortix-fuzz-XXXXXX";
    // mkdtemp fills in the trailing six X characters in place, which is why the path is a writable
    // std::string.
    if (mkdtemp (path.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    setenv ("HOME", path.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    folder = juce::File (path);
}

TemporaryHome::~TemporaryHome()
{
    folder.deleteRecursively();
}
