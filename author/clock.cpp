#include "author/clock.h"

#include "api/host_api.h"
#include "author/detail/calendar.h"
#include "platform/platform.h"

namespace ks {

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
  const int64_t days = calendar_detail::daysFromCivil(st.wYear, st.wMonth, st.wDay);
  return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + int64_t{st.wSecond} * 1000 +
         st.wMilliseconds;
}

}  // namespace ks
