// Any host function from UTF-8: callHost(&HostApi::NAME, arguments...) calls hostApi()'s
// method for the host function NAME with the author's arguments, converting on the way:
//   t  (a text)                       any UTF-8 text (ks::Utf8View), converted to GBK by the
//                                     rule of author/utf8.h
//   t? (an optional text)             the same, or ks::omit
//   &t (a text variable of the host)  a std::string* (UTF-8): its text goes in, the host's
//                                     text comes back into it; null passes none
//   a text answer                     ks::Utf8Text (author/utf8.h)
// Every other argument and answer is the method's own: numbers, flags, byte spans, arrays,
// by-address numbers. Only optional arguments (ks::Opt in the method, ? in docs/host-api.md)
// may be left out: at the end, or as ks::omit in the middle.
//   ks::Utf8Text nick = ks::callHost(&ks::HostApi::取昵称_从缓存, std::to_string(account));
//   bool done = ks::callHost(&ks::HostApi::修改昵称, account, u8"新的昵称");
// The host functions and their argument kinds: docs/host-api.md. Thread behaviour: hostApi's.
#pragma once

#include "api/host_api.h"
#include "author/utf8.h"

namespace ks {

// The call itself (the example above): the arguments as the method's kinds take them, the
// text answer in UTF-8. A required argument left out stops the build: RequiredArgument<position,
// type> in the error, required from the author's call.
template <class R, class... P, class... A>
auto callHost(R (HostApi::*method)(P...), A&&... arguments);

}  // namespace ks

#include "author/detail/host_calls.h"  // IWYU pragma: export
