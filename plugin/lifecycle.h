// The plug-in's life in one process: the load-time set-up, the init handshake, the kept
// texts the exports hand to the host, and the unload clean-up. The exports in exports.cpp
// are thin wrappers around these functions. Nothing here takes a lock: the host is relied
// on not to run one text-returning export on two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ks {

struct PluginMessageRecord;

// Addresses of the exports the manifest lists, as signed 32-bit numbers.
struct EntryPoints {
  int32_t appStart;
  int32_t appEnd;
  int32_t appUnload;
  int32_t controlPanel;
  int32_t onPrivate;
  int32_t onGroup;
  int32_t onGuildPush;
  int32_t onEvent;
};

// The byte texts of an identity, one kind per field so a build error names the field.
#define KS_IDENTITY_FIELDS(X) X(name) X(author) X(description) X(version) X(reason)
#define KS_IDENTITY_FIELD(field) field,
enum class IdentityField { KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD) };
#undef KS_IDENTITY_FIELD

namespace identity_text {
// Never called: the compiler reaches it only while checking an identity text, and the build
// error it gives there reads as the fault, with the field in the template argument.
template <IdentityField F>
void text_outside_ASCII_not_written_with_KS_GBK() {}

template <size_t N>
constexpr bool beyondAscii(const char (&text)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}
}  // namespace identity_text

// clang (14 at least) does not evaluate a consteval constructor that an implicit conversion
// reaches in an aggregate's initializer; there the same check is a diagnose_if per field.
#if __has_attribute(diagnose_if)
#define KS_IDENTITY_FIELD(field)                                                               \
  __attribute__((diagnose_if(F == IdentityField::field && identity_text::beyondAscii(literal), \
                             #field ": a text outside ASCII not written with KS_GBK(\"...\")", \
                             "error")))
#define KS_IDENTITY_TEXT_CHECKS KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD)
#else
#define KS_IDENTITY_TEXT_CHECKS
#endif

// One GBK text of the identity, checked where it is written: a string literal of ASCII
// characters, or a KS_GBK("…") text written right there (an xvalue, base/gbk_literal.h). A
// literal with any other byte (a UTF-8 "作者") stops the build, naming the field and KS_GBK;
// so does a named text, KS_GBK or not, that holds such bytes (write KS_GBK in the identity
// itself). A field left out is null.
template <IdentityField F>
class IdentityText {
 public:
  constexpr IdentityText() = default;
  template <size_t N>
  consteval IdentityText(const char (&literal)[N])  // NOLINT(google-explicit-constructor)
      KS_IDENTITY_TEXT_CHECKS : text_(literal) {
    if (identity_text::beyondAscii(literal))
      identity_text::text_outside_ASCII_not_written_with_KS_GBK<F>();
  }
  template <size_t N>
  consteval IdentityText(const char (&&gbk)[N])  // NOLINT(google-explicit-constructor)
      : text_(gbk) {}

  // The text (null for a field left out), as a pointer the manifest builder can take the
  // address of.
  constexpr const char* const& bytes() const { return text_; }

 private:
  const char* text_ = nullptr;
};
#undef KS_IDENTITY_TEXT_CHECKS
#undef KS_IDENTITY_FIELD

// One permission request of the manifest: the host function asked for, by its index in the
// permission list (ks::permission::发送群消息, host/permissions_by_name.h; ks::permission::kAll
// asks for every one, in index order), and the reason shown for it (GBK; a blank reason
// drops the request, as the manifest does).
struct PermissionRequest {
  int32_t function;
  IdentityText<IdentityField::reason> reason;
};

// What the manifest says about the plug-in: its name (SetName strips the characters a name
// may not hold), author, description (a CR LF allowed) and version texts, and the permission
// requests, listed in this order.
struct PluginIdentity {
  IdentityText<IdentityField::name> name;
  IdentityText<IdentityField::author> author;
  IdentityText<IdentityField::description> description;
  IdentityText<IdentityField::version> version;
  std::span<const PermissionRequest> permissions;
};
// Kestrune's own: "Kestrune", the author and description build settings, "1.0", and every
// permission (输出日志 alone, then 设置位置共享 and 上报当前位置, then all of them).
const PluginIdentity& kestruneIdentity();

// Load-time set-up: keeps the host folder (the executable's folder, no trailing backslash)
// with ks::setHostFolder and makes it the current directory, creates the HostApi with an
// empty key and table, and starts the JSON documents (startJsonDocuments). Always succeeds.
void pluginLoad();
// Unload clean-up: destroys the HostApi, frees the data folder, every kept text, the
// plug-in's name and the host folder's text (the current directory stays), and stops the
// JSON documents. Safe after a load with no other call.
void pluginUnload();

// The init handshake: stores the key and the API table text in the HostApi, builds the
// manifest for identity and keeps it until the next call or unload. Null texts count as
// empty. Never null.
const char* pluginInitialize(const char* apiTableText, const char* pluginKeyText,
                             const EntryPoints& entries,
                             const PluginIdentity& identity = kestruneIdentity());
// Asks the host for the plug-in's data folder and keeps the answer. Returns 0.
int32_t pluginStart();
// Reply to a plug-in message: handler's answer (a new text or null; by default a copy of the
// record's fourth text, handlePluginMessage), kept until the next one. A null record
// returns null and changes nothing.
using PluginMessageHandler = char* (*)(const PluginMessageRecord* hostRecord);
const char* pluginMessageReply(const PluginMessageRecord* hostRecord,
                               PluginMessageHandler handler = nullptr);
// The ticket and phone-code requests: the text is copied and dropped; the answer is the
// shared empty text, kept like every other answer.
const char* ticketReply(const char* text);
const char* phoneCodeReply(const char* text);

// The data folder from the last pluginStart (null when the host answered none). The host
// folder that pluginLoad keeps is ks::hostFolder() (base/host_folder.h).
const char* pluginDataDir();

}  // namespace ks
