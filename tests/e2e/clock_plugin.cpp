// A tiny plug-in with timers of its own on the development host's moved clock, for the
// host's tests (the kit's timer library is not used here). The group message "after MINUTES
// TEXT" posts "#N TEXT DAY HH:MM:SS" in the group MINUTES later, N counting what fired and
// the time read from the clock as it fired; "at HH:MM TEXT" posts at the next such time of
// day. The timers run in the settle routine it attaches through the clock link at start, in
// the order they are due (ties in the order armed); stop detaches it and drops them all.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/host_api.h"
#include "base/plugin_parts.h"
#include "host/clock_link.h"
#include "plugin/plugin.h"

namespace {

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::发送群消息, KS_GBK("定时发送")},
};

constexpr int64_t kMinuteMs = 60 * 1000, kDayMs = 24 * 60 * kMinuteMs;

struct Timer {
  int64_t due;
  int64_t self;
  int64_t group;
  std::string text;
};
std::vector<Timer> gTimers;  // in the order armed
int gFired = 0;

const ks::ClockLink* link() {
  const int32_t address = ks::hostApi().LookupAddress(ks::kClockLinkName);
  return reinterpret_cast<const ks::ClockLink*>(
      static_cast<uintptr_t>(static_cast<uint32_t>(address)));
}

std::string timeText(int64_t ms) {
  static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  const int64_t day = ms / kDayMs, inDay = ms % kDayMs;
  char text[32];
  snprintf(text, sizeof text, "%s %02d:%02d:%02d", kDays[day % 7],
           static_cast<int>(inDay / 3600000), static_cast<int>(inDay / kMinuteMs % 60),
           static_cast<int>(inDay / 1000 % 60));
  return text;
}

void KS_STDCALL settle() {
  for (;;) {
    const int64_t now = link()->localNowMs();
    size_t next = gTimers.size();
    for (size_t i = 0; i < gTimers.size(); i++) {
      if (gTimers[i].due <= now && (next == gTimers.size() || gTimers[i].due < gTimers[next].due)) {
        next = i;
      }
    }
    if (next == gTimers.size()) return;
    const Timer t = gTimers[next];
    gTimers.erase(gTimers.begin() + static_cast<std::ptrdiff_t>(next));
    // snprintf, not std::to_string: its digit table is a unique symbol, which keeps the
    // Linux loader from ever unloading the library, and a reload must find it fresh.
    char text[160];
    snprintf(text, sizeof text, "#%d %s %s", ++gFired, t.text.c_str(), timeText(now).c_str());
    ks::HeapText sent = ks::hostApi().发送群消息(t.self, t.group, text, false);
  }
}

int32_t arm(const ks::GroupMessageRecord* r) {
  const char* m = r->messageText;
  if (m == nullptr || link() == nullptr) return 0;
  const int64_t now = link()->localNowMs();
  int minutes = 0, hour = 0, minute = 0, used = 0;
  if (sscanf(m, "after %d %n", &minutes, &used) == 1 && used > 0) {
    gTimers.push_back({now + minutes * kMinuteMs, r->selfAccount, r->groupNumber, m + used});
  } else if (sscanf(m, "at %d:%d %n", &hour, &minute, &used) == 2 && used > 0) {
    int64_t due = now / kDayMs * kDayMs + (hour * 60 + minute) * kMinuteMs;
    if (due <= now) due += kDayMs;
    gTimers.push_back({due, r->selfAccount, r->groupNumber, m + used});
  }
  return 0;
}

void start(const char*) {
  if (link() != nullptr) link()->attachSettle(&settle);
}

void stop() {
  if (link() != nullptr) link()->attachSettle(nullptr);
  gTimers.clear();
}

const ks::PluginPart kTimers = {&start, &stop, &stop};
const bool kRegistered = ks::registerPluginPart(&kTimers);

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Clock",
                 .author = "tests",
                 .description = "timers on the moved clock",
                 .version = "1",
                 .permissions = kPermissions},
    .handlers = {.group = &arm},
};
