// Shared pieces of the host API tests: the recording host (a StubTable whose text is the
// plug-in's API table) and the plug-in's HostApi object pointed at it.
#pragma once

#include <string>

#include "api/host_api.h"
#include "devhost/stub_table.h"

namespace ks {

// A HostApi of its own, with the key "KEY-1" and the stub table's text.
struct FakeHost {
  devhost::StubTable stubs;
  HostApi api;

  devhost::RecordingStub* add(const std::string& gbkName, int words) {
    devhost::RecordingStub* s = stubs.add(gbkName, words);
    api.SetKeyAndTable("KEY-1", stubs.tableText().c_str());
    return s;
  }
  void refresh() { api.SetKeyAndTable("KEY-1", stubs.tableText().c_str()); }
};

// Calls a method-table slot through a routine type of the caller's own, word by word, as a
// foreign caller does; clang's check of the callee's C++ type does not apply to such a call.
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
