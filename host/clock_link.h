// The development host's clock. A plug-in's timers and the author's dates read it instead of
// the system's when the host offers it: the development host lists it in the API table text
// it hands over, under kClockLinkName (a name no host function has), and the entry's number
// is the address of a ClockLink that the host keeps for the whole run. The Ferrowin host lists
// no such entry, so a plug-in it loads reads the system clock. Nothing is exported for it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ks {

inline constexpr char kClockLinkName[] = "kestrune-host:clock";

// The settle routine a plug-in's timers name (attachSettle): the host calls it after it moved
// the clock, on the host's own thread; it runs everything that is due by the new time, in
// order, and returns when no timer is due and no job is queued or running.
using ClockSettle = void(KS_STDCALL*)();

struct ClockLink {
  // sizeof(ClockLink) as the host knows it; a plug-in reads no field past it.
  uint32_t size;
  // The moved clock's local time: milliseconds since 1970-01-01 00:00, local time.
  int64_t(KS_STDCALL* localNowMs)();
  // Names the plug-in's settle routine (one per loaded plug-in); null detaches it, which the
  // plug-in does before its timers stop.
  void(KS_STDCALL* attachSettle)(ClockSettle settle);
};
static_assert(sizeof(ClockLink) == 12, "the 32-bit layout both sides read");

}  // namespace ks
