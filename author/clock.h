// The one seam through which the author's layer and a plug-in's timers read the time: the
// development host's moved clock when the host offers one (host/clock_link.h), the system's
// local clock otherwise.
#pragma once

#include <cstdint>

#include "host/clock_link.h"

namespace ks {

// The development host's clock link, or null when the host offers none (the Ferrowin host).
// Looked up in the API table text on each call, so it follows the handshake.
const ClockLink* clockLink();

// Local wall-clock time now, in milliseconds since 1970-01-01 00:00 local time.
int64_t localNowMs();

}  // namespace ks
