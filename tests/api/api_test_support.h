// Shared pieces of the host API tests: the recording host (a StubTable whose text is the
// plug-in's API table) and the plug-in's HostApi object pointed at it.
#pragma once

#include <string>

#include "api/host_api.h"
#include "devhost/stub_table.h"
#include "tests/foreign_call.h"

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

}  // namespace ks
