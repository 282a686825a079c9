// docs/host-api.md lists the methods exactly as host_functions.def declares them.
#include <gtest/gtest.h>

#include <string>

#include "api/host_functions.h"
#include "tools/host_api_docs.h"

namespace ks {

namespace {

TEST(HostApiDocs, MethodListMatchesTheDeclarations) {
  static const char8_t doc[] =
#include "host_api_doc.inc"
      ;
  std::string text = reinterpret_cast<const char*>(doc);
  size_t start = 0, end = 0;
  ASSERT_TRUE(findMethodList(text, &start, &end)) << "the page's method-list markers";
  EXPECT_EQ(text.substr(start, end - start), hostApiMethodList())
      << "rewrite the list: build/linux32/tools/api_docs docs/host-api.md";
}

}  // namespace

}  // namespace ks
