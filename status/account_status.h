// The account's own running time, cut from the text the host lists under "收发信息".
// Thread-safe; the result is a new plug-in text owned by the caller.
#pragma once

namespace ks {

// The text before the first ASCII space of info, with leading and trailing spaces (ASCII
// and ideographic, GBK A1 A1) removed. Empty when info has no space at all, when it starts
// with a space, or when info is null.
char* accountRunningTime(const char* info);

}  // namespace ks
