#include "author/clock.h"

#include "api/host_api.h"
#include "platform/platform.h"

namespace ks {

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

const ClockLink* clockLink() {
  const int32_t address = hostApi().LookupAddress(kClockLinkName);
  if (address == 0) return nullptr;
  return reinterpret_cast<const ClockLink*>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
}

int64_t localNowMs() {
  if (const ClockLink* link = clockLink(); link != nullptr && link->localNowMs != nullptr) {
    return link->localNowMs();
  }
  plat::SystemTime st{};
  plat::GetLocalTime(&st);
  const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay);
  return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + int64_t{st.wSecond} * 1000 +
         st.wMilliseconds;
}

}  // namespace ks
