// The clock of the browser's build: performance.now() and the page's pauses.
// It stands in for platform/clock.cpp, whose steady clock sleeps its thread,
// which the browser's one thread may not do.
#include <limits>

#include "platform/clock.hpp"
#include "platform/web/browser.hpp"

namespace platform {
namespace {

class BrowserClock final : public TimeSource {
 public:
  double Now() override { return browser::now_ms() * 1e-3; }
  void SleepMs(std::int32_t ms) override {
    if (ms > 0) browser::sleep_ms(ms);
  }
};

BrowserClock g_browser_clock;
TimeSource* g_time_source = &g_browser_clock;

}  // namespace

// A browser has no clock of the thread's processor time: the samples' CPU
// times are NaN, which the exports write as absent (null).
double TimeSource::ThreadCpuNow() { return std::numeric_limits<double>::quiet_NaN(); }

void SetTimeSource(TimeSource* source) {
  g_time_source = source != nullptr ? source : &g_browser_clock;
}

double ReadClock() { return g_time_source->Now(); }

double ReadThreadCpuClock() { return g_time_source->ThreadCpuNow(); }

void SleepMs(std::int32_t ms) { g_time_source->SleepMs(ms); }

}  // namespace platform
