#pragma once

#include <functional>

/** How long a test waits for something that normally takes milliseconds: reached only by a real hang,
    never by a slow machine (sanitizers, two cores). */
constexpr int hangTimeoutMs = 120000;

/** Runs queued messages (timers, async updates, callAsync) on this thread for the given time. */
void pumpMessages (int milliseconds);

/** Runs queued messages until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = hangTimeoutMs);

/** Runs every message already queued, and those they queue, until none is left. For checking that
    something posted on this thread has had its effect, or that nothing more follows. */
void dispatchPendingMessages();
