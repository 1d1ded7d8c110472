#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Lets the audio thread ask for work on the message thread without locking or allocating
    (posting a message does both): it raises an atomic flag that a message-thread timer takes. */
class MessageThreadRelay : private juce::Timer
{
public:
    MessageThreadRelay (std::function<void()> onRequestToUse, int pollIntervalMs)
        : onRequest (std::move (onRequestToUse))
    {
        startTimer (pollIntervalMs);
    }

    ~MessageThreadRelay() override { stopTimer(); }

    /** Any thread, real-time safe. */
    void request() noexcept { pending.store (true); }
    bool isPending() const noexcept { return pending.load(); }

private:
    void timerCallback() override
    {
        if (pending.exchange (false))
            onRequest();
    }

    std::function<void()> onRequest;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadRelay)
};
