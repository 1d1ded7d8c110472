#pragma once

#include <juce_core/juce_core.h>

// The SDK's interfaces as JUCE's hosting compiles them (their IDs are defined there).
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

/** A state as a host hands it to IComponent::setState, or receives it from getState. Hosts differ in
    whether their stream tells its size: with the size the client copies the state into a block of
    exactly that many bytes, without it reads the stream to its end into a growing buffer. */
class HostStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    enum class Size
    {
        reported,
        unknown
    };

    explicit HostStream (Size sizeToUse, juce::MemoryBlock initialContent = {});

    const juce::MemoryBlock& getContent() const { return content; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode,
                                        Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    // Lives on the caller's stack for as long as the plug-in uses it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Size size;
    juce::MemoryBlock content;
    Steinberg::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (HostStream)
};
