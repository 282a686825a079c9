// A text the plug-in keeps for the whole process: one plug-in text (or none) that a later
// call replaces and the unload clean-up frees. The host folder, the plug-in's name and the
// answers the exports hand to the host are kept this way. Constant-initialised and without a
// destructor, so it is usable from the load-time set-up on and frees nothing by itself. Not
// locked: each is set while nothing reads it (at load, in the handshake, by one export).
#pragma once

namespace ks {

class KeptText {
 public:
  constexpr KeptText() = default;
  KeptText(const KeptText&) = delete;
  KeptText& operator=(const KeptText&) = delete;

  // The kept text; null when none is kept.
  const char* get() const { return text_; }
  // The kept text; "" when none is kept.
  const char* orEmpty() const { return text_ != nullptr ? text_ : ""; }
  // Keeps fresh (a plug-in text, kSharedEmptyText or null), then frees the text kept before:
  // the new one is made before the old one goes. Returns fresh.
  const char* keep(const char* fresh);
  // Keeps a copy of text (null: none is kept).
  const char* keepCopy(const char* text);
  // Frees the kept text; none is kept afterwards.
  void release() { keep(nullptr); }

 private:
  const char* text_ = nullptr;
};

}  // namespace ks
