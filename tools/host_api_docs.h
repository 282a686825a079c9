// The method list of docs/host-api.md, made from the plug-in's host-function list, and where
// the list stands in the page. Used by the api_docs program and the test that compares the
// page with the list.
#pragma once

#include <cstddef>
#include <string>

namespace ks {

// One line per method, in slot order: "- `name` (kinds) → result", UTF-8.
std::string hostApiMethodList();

// Finds the method list in the page's text: *start is its first byte (after the opening
// marker's line), *end the closing marker. False when a marker is missing or they are out
// of order.
bool findMethodList(const std::string& page, size_t* start, size_t* end);

}  // namespace ks
