// clock.cpp -- real and virtual millisecond clocks, and the calendar.
#include "platform/clock.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's frame clock (web/frame_clock.js): waits until the moment given,
// on a timer with the display's refreshes as a backstop; a turn for the page.
EM_ASYNC_JS(void, WaitForFrameSlot, (double until), { await Module.waitForFrameSlot(until); });
EM_ASYNC_JS(void, YieldToPage, (), { await Module.yieldToPage(); });
#endif

namespace {

bool virtualClock = false;
uint32_t virtualMs = 0;

bool calendarPinned = false;
int64_t pinnedSeconds = 0;
uint64_t pinnedAtMs = 0;   // total milliseconds when pinned
uint64_t totalMs = 0;      // ClockMs without the wrap, for the calendar
uint32_t lastSeenMs = 0;
bool seenAny = false;

uint32_t RealMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Follows the wrapping clock with a 64-bit count so the calendar never jumps.
uint64_t TotalMs() {
    uint32_t now = ClockMs();
    if (!seenAny) {
        seenAny = true;
        lastSeenMs = now;
    }
    totalMs += static_cast<uint32_t>(now - lastSeenMs);
    lastSeenMs = now;
    return totalMs;
}

}  // namespace

void UseVirtualClock(uint32_t startMs) {
    virtualClock = true;
    virtualMs = startMs;
    seenAny = false;
}

bool IsClockVirtual() { return virtualClock; }

uint32_t ClockMs() { return virtualClock ? virtualMs : RealMs(); }

void SleepMs(uint32_t ms) {
    if (virtualClock) {
        virtualMs += ms;
        return;
    }
#ifdef __EMSCRIPTEN__
    // In a browser the wait hands the page back to the browser, which draws,
    // plays sound and delivers input meanwhile; the game's loops go on after
    // it, ending where the desktop's would.
    WaitForFrameSlot(std::floor(emscripten_get_now()) + ms + 1);
    return;
#endif
    // Like a one-millisecond system timer: at least `ms`, ending on the next
    // millisecond tick. So a frame wait of (remaining - 1) ends exactly where
    // the frame period does, and frames come 32 ms apart, not 31 point something.
    using namespace std::chrono;
    const auto now = steady_clock::now();
    std::this_thread::sleep_until(floor<milliseconds>(now) + milliseconds(ms) + milliseconds(1));
}

void YieldToHost() {
#ifdef __EMSCRIPTEN__
    if (!virtualClock) YieldToPage();
#endif
}

void AdvanceVirtualClock(uint32_t ms) {
    if (virtualClock) virtualMs += ms;
}

void PinCalendar(int64_t seconds) {
    calendarPinned = true;
    pinnedSeconds = seconds;
    pinnedAtMs = TotalMs();
}

int64_t CalendarSeconds() {
    if (!calendarPinned) return static_cast<int64_t>(std::time(nullptr));
    return pinnedSeconds + static_cast<int64_t>((TotalMs() - pinnedAtMs) / 1000);
}

LocalDateTime LocalNow() {
    std::time_t seconds = static_cast<std::time_t>(CalendarSeconds());
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

ProcessUsage ProcessUsageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    ProcessUsage figures;
    figures.cpuMs = usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
                    usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
    figures.peakRssKb = usage.ru_maxrss;
    return figures;
}
