/*
 * Deep-copies and frees the host's record types through one pair of templates, driven by a field
 * table per type that is built from the header's field lists. Copying clones the whole record
 * bytewise, then swaps each text or block pointer for an owned duplicate. Freeing walks the same
 * table, so both sides agree on which pointers the copy owns.
 */
#include "host/records.h"

#include <cstring>

#include "base/text.h"

namespace ks {

namespace {

using records_detail::FieldKind;

struct PointerField {
  size_t offset;
  FieldKind kind;
};

// Keeps just what the loops need from a field row: text68 of PrivateMessageRecord becomes {68,
// FieldKind::Text}.
#define KS_FIELD_ENTRY(R, name, off, size, kind) PointerField{off, FieldKind::kind},

constexpr PointerField kPrivateFields[] = {KS_PRIVATE_MESSAGE_FIELDS(KS_FIELD_ENTRY)};
constexpr PointerField kGroupFields[] = {KS_GROUP_MESSAGE_FIELDS(KS_FIELD_ENTRY)};
constexpr PointerField kGuildFields[] = {KS_GUILD_MESSAGE_FIELDS(KS_FIELD_ENTRY)};
constexpr PointerField kEventFields[] = {KS_EVENT_FIELDS(KS_FIELD_ENTRY)};
constexpr PointerField kPluginMessageFields[] = {KS_PLUGIN_MESSAGE_FIELDS(KS_FIELD_ENTRY)};

#undef KS_FIELD_ENTRY

// Pointer fields are read and written through memcpy: the record's bytes are the truth,
// whatever the host's alignment.
const void* loadPointer(const unsigned char* record, size_t offset) {
  const void* p;
  memcpy(&p, record + offset, sizeof p);
  return p;
}

void storePointer(unsigned char* record, size_t offset, const void* p) {
  memcpy(record + offset, &p, sizeof p);
}

void* copyByteBlock(const ByteBlock* block) {
  size_t n = block->totalSize();
  void* copy = heapAllocZero(n);
  memcpy(copy, block, n);
  return copy;
}

template <size_t N>
void* copyWith(const void* host, size_t size, const PointerField (&fields)[N]) {
  if (host == nullptr) return nullptr;
  auto* copy = static_cast<unsigned char*>(heapAllocZero(size));
  // Until the loop below replaces them, the pointers in the copy still refer to the host's own
  // texts and blocks.
  memcpy(copy, host, size);
  for (const PointerField& f : fields) {
    // Plain and integer fields are complete after the memcpy; in an EventRecord only offsets 44,
    // 48, 52 and 56 go further.
    if (f.kind != FieldKind::Text && f.kind != FieldKind::Block) continue;
    const void* p = loadPointer(copy, f.offset);
    if (p == nullptr) continue;
    if (f.kind == FieldKind::Text) {
      storePointer(copy, f.offset, textCopy(static_cast<const char*>(p)));
    } else {
      storePointer(copy, f.offset, copyByteBlock(static_cast<const ByteBlock*>(p)));
    }
  }
  return copy;
}

template <size_t N>
void freeWith(void* copy, const PointerField (&fields)[N]) {
  if (copy == nullptr) return;
  auto* bytes = static_cast<unsigned char*>(copy);
  for (const PointerField& f : fields) {
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Block) {
      heapFree(const_cast<void*>(loadPointer(bytes, f.offset)));
    }
  }
  // The record goes last because its bytes hold the pointers freed above.
  heapFree(copy);
}

}  // namespace

// R and fields must describe the same record type: sizeof(R) sets how much is copied, the table
// which offsets inside it are followed.
#define KS_RECORD_COPY(R, fields)                              \
  R* copyRecord(const R* host) {                               \
    return static_cast<R*>(copyWith(host, sizeof(R), fields)); \
  }                                                            \
  void freeRecord(R* copy) {                                   \
    freeWith(copy, fields);                                    \
  }

KS_RECORD_COPY(PrivateMessageRecord, kPrivateFields)
KS_RECORD_COPY(GroupMessageRecord, kGroupFields)
KS_RECORD_COPY(GuildMessageRecord, kGuildFields)
KS_RECORD_COPY(EventRecord, kEventFields)
KS_RECORD_COPY(PluginMessageRecord, kPluginMessageFields)

#undef KS_RECORD_COPY

}  // namespace ks
