// TextCodeParser: the host's text-code parser object as the plug-in sees it — one word, the
// reference to a table of stdcall operations that take the object first. Objects normally
// come from the host (through HostApi::创建Ferrowin文本代码解析类对象) and run the
// host's code; the plug-in's own class only fixes the shape of the table, with placeholder
// operations. The caller owns an object it receives and gives it back with
// releaseTextCodeParser. An object is used by one thread at a time.
#pragma once

#include <cstdint>

namespace ks {

class TextCodeParser {
 public:
  // Slots (base/method_table.h, plain form): 0 destroy (object), 1 copy (object) → new
  // object, 2..5 (object, word, word) → word (3: → text), 6 (object, text) → text,
  // 7 (object, word) → text. Texts answered by the plug-in's own operations are new plug-in
  // texts.
  static constexpr int kSlotCount = 8;
  const void* const* table;

  // A new object of the plug-in's own class, on the process default heap.
  static TextCodeParser* newOwn();
  // The table of the plug-in's own class.
  static const void* const* ownTable();

  // Calls slot 1 of this object's table: a new object made by the object's own code.
  TextCodeParser* copy();
  // Calls slot 0 of this object's table.
  void destroy();

 private:
  // The plug-in's own operations, slots 0 to 7.
  void ownDestroy();
  TextCodeParser* ownCopy();
  int32_t ownZero(int32_t, int32_t);
  char* ownEmptyText(int32_t, int32_t);
  char* ownCopyText(const char* text);
  char* ownEmptyTextOf(int32_t);

  friend struct TextCodeParserSlots;
};
static_assert(sizeof(TextCodeParser) == sizeof(void*), "one word: the table reference");

// Runs the object's destroy routine, then frees its memory on the process default heap.
// Null is ignored.
void releaseTextCodeParser(TextCodeParser* parser);

}  // namespace ks
