// What ks::handler (author/events.h) is made of: the view a handler function takes, and the
// record handler that makes the view and hands its answer to the host. Not for authors to
// call; it may change.
#pragma once

#include <cstdint>
#include <type_traits>

#include "author/utf8.h"

namespace ks {

class PluginMessage;  // author/events.h

namespace events_detail {

template <class F>
struct HandlerShape;
template <class R, class V>
struct HandlerShape<R (*)(const V&)> {
  using View = V;
  using Result = R;
};

template <auto F>
using ViewOf = typename HandlerShape<decltype(F)>::View;

template <auto F>
auto run(const typename ViewOf<F>::Record* hostRecord) {
  using Result = typename HandlerShape<decltype(F)>::Result;
  ViewOf<F> view(hostRecord);
  if constexpr (std::is_same_v<ViewOf<F>, PluginMessage>) {
    static_assert(std::is_convertible_v<Result, Utf8View>,
                  "a plug-in message handler answers a UTF-8 text");
    const Result answer = F(view);
    return toHostText(Utf8View(answer)).copyToHeap();
  } else if constexpr (std::is_void_v<Result>) {
    F(view);
    return int32_t{0};
  } else {
    static_assert(std::is_same_v<Result, int32_t>, "an event handler answers int32_t or nothing");
    return F(view);
  }
}

}  // namespace events_detail

}  // namespace ks
