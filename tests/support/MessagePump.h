#pragma once

/** Runs queued messages (timers, async updates, callAsync) on this thread for the given time. */
void pumpMessages (int milliseconds);
