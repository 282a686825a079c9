// Shared pieces of the author layer's tests: UTF-8 literals as narrow strings, and the
// recording host of the development host installed as the plug-in's hostApi().
#pragma once

#include <string>
#include <string_view>

#include "api/host_api.h"
#include "devhost/stub_table.h"

namespace ks {

// A u8"" literal as the narrow UTF-8 string the layer answers with.
inline std::string utf8(std::u8string_view s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// The plug-in's hostApi() pointed at recording stubs for the test's lifetime.
struct RecordedHost {
  devhost::StubTable stubs;

  RecordedHost() = default;
  RecordedHost(const RecordedHost&) = delete;
  RecordedHost& operator=(const RecordedHost&) = delete;
  ~RecordedHost() { hostApi().SetKeyAndTable(nullptr, nullptr); }

  // A stub for the host function gbkName taking `words` stack words (the key included).
  devhost::RecordingStub* add(const std::string& gbkName, int words) {
    devhost::RecordingStub* s = stubs.add(gbkName, words);
    hostApi().SetKeyAndTable("KEY-1", stubs.tableText().c_str());
    return s;
  }
};

}  // namespace ks
