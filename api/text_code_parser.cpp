#include "api/text_code_parser.h"

#include <iterator>
#include <new>

#include "base/method_table.h"
#include "base/text.h"
#include "platform/platform.h"

namespace ks {

// Leaves the memory alone; releaseTextCodeParser frees it after this returns.
void TextCodeParser::ownDestroy() {}
TextCodeParser* TextCodeParser::ownCopy() {
  return new (heapAllocZero(sizeof(TextCodeParser))) TextCodeParser{table};
}
int32_t TextCodeParser::ownZero(int32_t, int32_t) {
  return 0;
}
char* TextCodeParser::ownEmptyText(int32_t, int32_t) {
  return textCopy("");
}
char* TextCodeParser::ownCopyText(const char* text) {
  return textCopy(text);
}
char* TextCodeParser::ownEmptyTextOf(int32_t) {
  return textCopy("");
}

struct TextCodeParserSlots {
  template <auto M>
  static const void* of() {
    return ks::methodSlot<ks::PlainSlotForm, M>();
  }
  static inline const void* const kOwn[] = {
      of<&TextCodeParser::ownDestroy>(),  of<&TextCodeParser::ownCopy>(),
      of<&TextCodeParser::ownZero>(),     of<&TextCodeParser::ownEmptyText>(),
      of<&TextCodeParser::ownZero>(),     of<&TextCodeParser::ownZero>(),
      of<&TextCodeParser::ownCopyText>(), of<&TextCodeParser::ownEmptyTextOf>(),
  };
  static_assert(std::size(kOwn) == TextCodeParser::kSlotCount, "a routine for every slot");
};

const void* const* TextCodeParser::ownTable() {
  return TextCodeParserSlots::kOwn;
}

TextCodeParser* TextCodeParser::newOwn() {
  return new (heapAllocZero(sizeof(TextCodeParser))) TextCodeParser{ownTable()};
}

TextCodeParser* TextCodeParser::copy() {
  return ks::slotRoutine<TextCodeParser * KS_STDCALL(TextCodeParser*)>(table, 1)(this);
}

void TextCodeParser::destroy() {
  ks::slotRoutine<void KS_STDCALL(TextCodeParser*)>(table, 0)(this);
}

void releaseTextCodeParser(TextCodeParser* parser) {
  if (parser == nullptr) return;
  // Must precede heapFree, because the call reads the table from the object itself.
  parser->destroy();
  heapFree(parser);
}

}  // namespace ks
