#pragma once

#include <functional>

/** Runs queued messages (timers, async updates, callAsync) on this thread for the given time. */
void pumpMessages (int milliseconds);

/** Runs queued messages until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);
