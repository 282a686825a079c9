/*
 * Swaps in the new text before freeing the old one.
 */
#include "base/kept_text.h"

#include "base/text.h"

namespace ks {

const char* KeptText::keep(const char* fresh) {
  const char* old = text_;
  text_ = fresh;
  textFree(old);
  return fresh;
}

const char* KeptText::keepCopy(const char* text) {
  // The copy exists before keep frees anything, so text may be the kept text itself.
  return keep(text != nullptr ? textCopy(text) : nullptr);
}

}  // namespace ks
