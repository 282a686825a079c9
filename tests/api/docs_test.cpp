// docs/host-api.md lists the methods exactly as host_functions.def declares them.
#include <gtest/gtest.h>

#include <string>

#include "api/host_functions.h"
#include "tests/api/host_api_docs.h"

namespace ks {

namespace {

TEST(HostApiDocs, MethodListMatchesTheDeclarations) {
  // The document is compiled into the test, so no file is opened or found at run time.
  static const char8_t doc[] =
#include "host_api_doc.inc"
      ;
  std::string text = reinterpret_cast<const char*>(doc);
  const std::string begin = "<!-- method list -->\n", end = "<!-- end of method list -->";
  size_t a = text.find(begin), b = text.find(end);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The slice starts after the begin marker's newline and stops at the end marker, so a differing
  // line break fails too.
  EXPECT_EQ(text.substr(a + begin.size(), b - a - begin.size()), hostApiMethodList())
      << "regenerate the list with: api_docs > method list";
}

}  // namespace

}  // namespace ks
