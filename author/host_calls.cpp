#include "author/host_calls.h"

#include "base/text.h"

namespace ks {

namespace host_calls_detail {

TextVariable::TextVariable(std::string* t) : target(t) {
  if (target != nullptr && !target->empty()) {
    variable = HeapText(toHostText(*target).copyToHeap());
  }
}

void TextVariable::finish() {
  if (target != nullptr) *target = toUtf8(variable.raw());
}

}  // namespace host_calls_detail

}  // namespace ks
