// clock.h -- the millisecond clock, the frame wait and the calendar.
//
// In a normal run the clock is the monotonic system clock. Headless runs use a
// virtual clock instead: a sleep advances it at once, so frames run as fast as
// the machine allows while the game's own timing is unchanged. The calendar
// (seconds since 1970, local date and time) may be pinned to a start value;
// it then advances with the millisecond clock.
#pragma once
#include <cstdint>

// Switches to the virtual clock, which then reads `startMs`.
void UseVirtualClock(uint32_t startMs);
bool IsClockVirtual();
// Milliseconds, wrapping every 2^32.
uint32_t ClockMs();
// Waits at least `ms` milliseconds, up to the next millisecond tick after
// them (advances the virtual clock by exactly `ms` at once).
void SleepMs(uint32_t ms);
// Gives the host a moment when a frame had no time left to wait: in a browser
// the page must get control back every frame; elsewhere this does nothing.
void YieldToHost();
// Virtual clock only: time passing as if the program had worked for `ms`.
void AdvanceVirtualClock(uint32_t ms);

// From now on the calendar reads `seconds` since 1970, advancing with ClockMs.
void PinCalendar(int64_t seconds);
int64_t CalendarSeconds();

struct LocalDateTime {
    int year, month, day, hour, minute, second;
};
LocalDateTime LocalNow();

// What this process has used so far: processor time (user and system) and its
// peak resident memory.
struct ProcessUsage {
    double cpuMs = 0.0;
    long peakRssKb = 0;
};
ProcessUsage ProcessUsageNow();
