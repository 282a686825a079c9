// What the event views' offset accessors (author/events.h) check against: each record's
// fields by offset, size and kind, from the field lists of host/records.h. Not for authors to
// call; it may change.
#pragma once

#include <cstddef>

#include "host/records.h"

namespace ks {

namespace events_detail {

// One field of a record layout: its offset, size and kind (the rows of host/records.h).
struct FieldSpot {
  size_t offset;
  size_t size;
  records_detail::FieldKind kind;
};
template <class Record>
struct Layout;
#define KS_AUTHOR_FIELD_SPOT(R, name, off, size, kind) \
  FieldSpot{off, size, records_detail::FieldKind::kind},
#define KS_AUTHOR_LAYOUT(R, FIELDS)                                        \
  template <>                                                              \
  struct Layout<R> {                                                       \
    static constexpr FieldSpot kFields[] = {FIELDS(KS_AUTHOR_FIELD_SPOT)}; \
  };
KS_AUTHOR_LAYOUT(PrivateMessageRecord, KS_PRIVATE_MESSAGE_FIELDS)
KS_AUTHOR_LAYOUT(GroupMessageRecord, KS_GROUP_MESSAGE_FIELDS)
KS_AUTHOR_LAYOUT(GuildMessageRecord, KS_GUILD_MESSAGE_FIELDS)
KS_AUTHOR_LAYOUT(EventRecord, KS_EVENT_FIELDS)
KS_AUTHOR_LAYOUT(PluginMessageRecord, KS_PLUGIN_MESSAGE_FIELDS)
#undef KS_AUTHOR_LAYOUT
#undef KS_AUTHOR_FIELD_SPOT

// The size of the field of that kind at the offset, or 0 when the layout has none there.
template <class Record>
constexpr size_t fieldSize(size_t offset, records_detail::FieldKind kind) {
  for (const FieldSpot& f : Layout<Record>::kFields) {
    if (f.offset == offset && f.kind == kind) return f.size;
  }
  return 0;
}

}  // namespace events_detail

}  // namespace ks
