// Calls a method-table slot through a routine type of the caller's own, word by word, as a
// foreign caller (the host, a plug-in of another language) does. clang's check of the
// callee's C++ type does not apply to such a call, so it is switched off here alone.
#pragma once

namespace ks {

#if defined(__clang__)
#define KS_FOREIGN_CALLER __attribute__((no_sanitize("function")))
#else
#define KS_FOREIGN_CALLER
#endif
template <class Fn, class... A>
KS_FOREIGN_CALLER auto foreignCall(const void* slot, A... a) {
  return reinterpret_cast<Fn>(const_cast<void*>(slot))(a...);
}

}  // namespace ks
