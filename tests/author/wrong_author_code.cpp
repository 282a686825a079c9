// Does not compile with KS_WRONG_<row> defined: the author's mistake that row names. Without
// one, every call is right and the file builds with the tree.
#include <cstdint>
#include <string>

#include "author/events.h"
#include "author/host_calls.h"

namespace {

[[maybe_unused]] void calls(const ks::GroupMessage& m) {
#if defined(KS_WRONG_call_number)
  ks::callHost(&ks::HostApi::删除好友);  // both numbers left out
#elif defined(KS_WRONG_call_flag)
  ks::callHost(&ks::HostApi::置屏蔽好友, m.receiver(), m.sender());  // the flag left out
#elif defined(KS_WRONG_call_list)
  ks::callHost(&ks::HostApi::取群成员列表, m.receiver(), m.group());  // the list left out
#else
  ks::callHost(&ks::HostApi::置屏蔽好友, m.receiver(), m.sender(), true);
  ks::callHost(&ks::HostApi::发送群消息, m.receiver(), m.group(), u8"你好");  // b? left out
#endif
}

[[maybe_unused]] void offsets(const ks::GroupMessage& m) {
#if defined(KS_WRONG_offset_int32)
  m.int32At<32>();  // a text there
#elif defined(KS_WRONG_offset_text)
  m.textAt<24>();                                                    // the group number there
#elif defined(KS_WRONG_offset_int64)
  m.int64At<100>();                                                   // a byte block there
#elif defined(KS_WRONG_offset_block)
  m.blockAt<16>();                                                            // a plain area there
#elif defined(KS_WRONG_offset_plain)
  m.plainAt<36>();  // a text there
#else
  m.textAt<32>();
  m.int64At<24>();
  m.blockAt<100>();
  m.plainAt<16>();
#endif
}

}  // namespace
