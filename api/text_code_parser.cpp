#include "api/text_code_parser.h"

#include <new>

#include "base/text.h"
#include "platform/platform.h"

namespace {

using Destroy = void(KS_STDCALL*)(TextCodeParser*);
using Copy = TextCodeParser*(KS_STDCALL*)(TextCodeParser*);

void KS_STDCALL ownDestroy(TextCodeParser*) {}
TextCodeParser* KS_STDCALL ownCopy(TextCodeParser* self) {
  return new (heapAllocZero(sizeof(TextCodeParser))) TextCodeParser{self->table};
}
int32_t KS_STDCALL ownZero(TextCodeParser*, int32_t, int32_t) {
  return 0;
}
char* KS_STDCALL ownEmptyText2(TextCodeParser*, int32_t, int32_t) {
  return textCopy("");
}
char* KS_STDCALL ownCopyText(TextCodeParser*, const char* text) {
  return textCopy(text);
}
char* KS_STDCALL ownEmptyText1(TextCodeParser*, int32_t) {
  return textCopy("");
}

template <class F>
const void* slot(F f) {
  return reinterpret_cast<const void*>(f);
}

const void* const kOwnTable[TextCodeParser::kSlotCount] = {
    slot(&ownDestroy), slot(&ownCopy), slot(&ownZero),     slot(&ownEmptyText2),
    slot(&ownZero),    slot(&ownZero), slot(&ownCopyText), slot(&ownEmptyText1),
};

}  // namespace

const void* const* TextCodeParser::ownTable() {
  return kOwnTable;
}

TextCodeParser* TextCodeParser::newOwn() {
  return new (heapAllocZero(sizeof(TextCodeParser))) TextCodeParser{kOwnTable};
}

TextCodeParser* TextCodeParser::copy() {
  return reinterpret_cast<Copy>(const_cast<void*>(table[1]))(this);
}

void TextCodeParser::destroy() {
  reinterpret_cast<Destroy>(const_cast<void*>(table[0]))(this);
}

void releaseTextCodeParser(TextCodeParser* parser) {
  if (parser == nullptr) return;
  parser->destroy();
  heapFree(parser);
}
