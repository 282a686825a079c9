// The two method tables, made from json/document_slots.def.
#include "json/document_table.h"

#include <cstddef>
#include <new>

namespace ks {

namespace {

void KS_STDCALL destroyRef(JsonNodeRef* self) {
  self->~JsonNodeRef();
}
void KS_STDCALL copyRef(const JsonNodeRef* self, JsonNodeRef* storage) {
  // Placement new allocates nothing and runs no destructor on what storage held before, so storage
  // must not contain a live object.
  new (storage) JsonNodeRef(*self);
}
void KS_STDCALL destroyDocument(JsonDocument* self) {
  self->~JsonDocument();
}
void KS_STDCALL copyDocument(const JsonDocument* self, JsonDocument* storage) {
  new (storage) JsonDocument(*self);
}

// The slot numbers of the list run 2, 3, ... without a gap, and every Utf16 method is the
// Utf16 form of its plain one.
static_assert(ks::slotsRunFrom(kListedRefSlots, 2), "reference slots in order");
// Document rows continue where the reference slots end: 94 listed reference rows plus destroy and
// copy make 96, so the first document row must be numbered 96.
static_assert(ks::slotsRunFrom(kListedDocSlots, kJsonNodeRefSlots), "document slots in order");
#define KS_REF_SLOT(n, m, p) \
  static_assert(isFormOf<&JsonNodeRef::m, &JsonNodeRef::p>(), #m " is the Utf16 form of " #p);
#define KS_DOC_SLOT(n, m, p) \
  static_assert(isFormOf<&JsonDocument::m, &JsonDocument::p>(), #m " is the Utf16 form of " #p);
#include "json/document_slots.def"
#undef KS_REF_SLOT
#undef KS_DOC_SLOT

}  // namespace

// Array position is the slot number, so the two fixed routines stay first and the rows follow in
// list order.
const void* const kJsonNodeRefMethods[kJsonNodeRefSlots] = {
    ks::slot(&destroyRef),
    ks::slot(&copyRef),
#define KS_REF_SLOT(n, m, p) ks::methodSlot<JsonSlotForm, &JsonNodeRef::m>(),
#define KS_DOC_SLOT(n, m, p)
#include "json/document_slots.def"
#undef KS_REF_SLOT
#undef KS_DOC_SLOT
};

// Repeats the reference rows before its own, so a slot from 2 up to kJsonNodeRefSlots - 1 reaches
// the same JsonNodeRef method in both tables.
const void* const kJsonDocumentMethods[kJsonDocumentSlots] = {
    ks::slot(&destroyDocument),
    ks::slot(&copyDocument),
#define KS_REF_SLOT(n, m, p) ks::methodSlot<JsonSlotForm, &JsonNodeRef::m>(),
#define KS_DOC_SLOT(n, m, p) ks::methodSlot<JsonSlotForm, &JsonDocument::m>(),
#include "json/document_slots.def"
#undef KS_REF_SLOT
#undef KS_DOC_SLOT
};

}  // namespace ks
