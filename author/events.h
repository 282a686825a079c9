// The host's events as an author reads them: one view per event record, made from the
// handler's own deep copy (host/records.h copyRecord), which the view owns and frees. A view
// names what the record layouts name — for a group message the sender, the receiving
// account, the group number and the message text, in UTF-8 — and gives every other field as
// the layout gives it, by its byte offset: textAt<32>() (in UTF-8), int64At<0>(),
// int32At<…>(), blockAt<…>(), plainAt<…>(). Only an offset where the layout has a field of
// that kind compiles. The layouts leave those fields unnamed, and so does the view; what
// the development host puts there is its own convention, not the host's.
//
// A view belongs to the handler call that made it. Views on different threads share nothing.
//
//   int32_t onPrivate(const ks::PrivateMessage& m) { ... return 0; }
//   .handlers = {.privateMessage = ks::handler<&onPrivate>}
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "author/detail/event_layout.h"
#include "author/utf8.h"
#include "host/byte_block.h"
#include "host/records.h"

namespace ks {

// What every view has: the copy and its fields by offset.
template <class R>
class EventView {
 public:
  using Record = R;
  using Kind = records_detail::FieldKind;

  // Copies the host's record (only read). A null record reads as all zeros and null texts.
  explicit EventView(const Record* hostRecord) : copy_(copyRecord(hostRecord)) {}
  EventView(const EventView&) = delete;
  EventView& operator=(const EventView&) = delete;
  ~EventView() { freeRecord(copy_); }

  // The deep copy itself, for the lower API (a handler of Kestrune's that takes a record).
  const Record& record() const { return copy_ != nullptr ? *copy_ : kEmpty; }

  // The text field at the offset, in UTF-8 ("" for null).
  template <size_t kOffset>
  Utf8Text textAt() const {
    static_assert(events_detail::fieldSize<R>(kOffset, Kind::Text) != 0, "no text at this offset");
    return toUtf8(read<const char*>(kOffset));
  }
  template <size_t kOffset>
  int64_t int64At() const {
    static_assert(events_detail::fieldSize<R>(kOffset, Kind::Int64) != 0,
                  "no 64-bit integer at this offset");
    return read<int64_t>(kOffset);
  }
  template <size_t kOffset>
  int32_t int32At() const {
    static_assert(events_detail::fieldSize<R>(kOffset, Kind::Int32) != 0,
                  "no 32-bit integer at this offset");
    return read<int32_t>(kOffset);
  }
  // The byte block at the offset (its bytes: bytes(), its length: size()), or null.
  template <size_t kOffset>
  const ByteBlock* blockAt() const {
    static_assert(events_detail::fieldSize<R>(kOffset, Kind::Block) != 0,
                  "no byte block at this offset");
    return read<const ByteBlock*>(kOffset);
  }
  // The plain area that starts at the offset, as the host filled it.
  template <size_t kOffset>
  std::span<const unsigned char> plainAt() const {
    constexpr size_t size = events_detail::fieldSize<R>(kOffset, Kind::Plain);
    static_assert(size != 0, "no plain area at this offset");
    return {bytes() + kOffset, size};
  }

 private:
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&record()); }
  template <class T>
  T read(size_t offset) const {
    T v;
    std::memcpy(&v, bytes() + offset, sizeof v);
    return v;
  }

  static constexpr Record kEmpty{};
  Record* copy_;
};

// A group message (_OnGroup).
class GroupMessage : public EventView<GroupMessageRecord> {
 public:
  explicit GroupMessage(const GroupMessageRecord* hostRecord);

  // The account that sent the message.
  int64_t sender() const { return record().fromAccount; }
  // The logged-in account that received it.
  int64_t receiver() const { return record().selfAccount; }
  int64_t group() const { return record().groupNumber; }
  // The message as text, in UTF-8.
  const Utf8Text& text() const { return text_; }
  // True when the receiving account posted it itself.
  bool fromReceiver() const { return sender() == receiver(); }

  // Sends text into the same group as the receiving account (发送群消息, flag false) and
  // gives the host's answer in UTF-8 ("" when the host answers none or lacks the function).
  Utf8Text reply(Utf8View text) const;
  // The pieces joined as concat joins them: reply(u8"昵称：", name).
  template <Utf8Piece A, Utf8Piece B, Utf8Piece... Rest>
  Utf8Text reply(const A& a, const B& b, const Rest&... rest) const {
    return reply(Utf8View(concat(a, b, rest...)));
  }

 private:
  Utf8Text text_;
};

// A private message (_OnPrivate): the two account numbers at 0 and 8 are unnamed in the
// layout (int64At<0>(), int64At<8>()).
class PrivateMessage : public EventView<PrivateMessageRecord> {
 public:
  using EventView::EventView;
  int32_t kindCode() const { return record().kindCode; }
  int32_t subKindCode() const { return record().subKindCode; }
};

// A guild (channel) message (_OnGuildPush): its account numbers are at 8 and 48.
class GuildMessage : public EventView<GuildMessageRecord> {
 public:
  using EventView::EventView;
  int32_t firstLevelCode() const { return record().firstLevelCode; }
  int32_t secondLevelCode() const { return record().secondLevelCode; }
};

// A system event (_OnEvent).
class SystemEvent : public EventView<EventRecord> {
 public:
  using EventView::EventView;
  int32_t eventType() const { return record().eventType; }
};

// A plug-in message (_OnPluginMessage). Its handler answers a UTF-8 text, which the host
// receives in GBK.
class PluginMessage : public EventView<PluginMessageRecord> {
 public:
  using EventView::EventView;
  // The fourth text, the one the default handler answers with, in UTF-8.
  Utf8Text replyText() const { return toUtf8(record().replyText); }
};

}  // namespace ks

#include "author/detail/event_handler.h"  // IWYU pragma: export

namespace ks {

// The record handler of ks::PluginHandlers for a function of a view: the function takes
// `const View&` and answers int32_t, or nothing (then 0); a PluginMessage's answers a
// UTF-8 text (std::string), which the library hands over in GBK and frees later.
//   .handlers = {.group = ks::handler<&onGroup>, .pluginMessage = ks::handler<&onMessage>}
template <auto F>
inline constexpr auto handler = &events_detail::run<F>;

}  // namespace ks
