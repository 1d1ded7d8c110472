#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// Defined by juce_events for Linux; runs one queued message without needing a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pumpMessages (1);
    }
    return true;
}

void dispatchPendingMessages()
{
    // Bounded all the same: timers keep posting, though never faster than this drains.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) hangTimeoutMs;

    while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() < end)
    {
    }
}
