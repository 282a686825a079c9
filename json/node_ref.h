// JsonNodeRef: typed, locked access to one node of a JSON tree. It owns nothing of the tree;
// a JsonDocument (json/document.h) owns one. Each object has its own critical section, set
// up on first use (spin count 4000, re-entrant) and held for the whole of every method except
// the lock and handle queries; objects that share a tree do not exclude each other. The
// first-use set-up is not itself guarded: set an object's lock up (SetUpLock or any locking
// method) before several threads call it.
//
// Object record (36 bytes): [0] method table | [4] node | [8] lock, 24 bytes | [32] lockSetUp.
// The method table is an array of stdcall routines taking the object first, in slot order
// (json/document_slots.def); see json/document_table.h for the argument forms.
//
// Argument forms of the C++ methods:
// - Plain methods take paths, names and texts as code page 936 texts (null is the empty text)
//   and return a new code page 936 plug-in text that the caller frees with textFree.
// - Utf16 methods take Utf16ByteView and return Utf16ByteString (base/utf16_bytes.h).
// - A path is optional everywhere except Exists and GetNode; null / {} addresses this node.
// - JsonOpt arguments are the optional arguments: omitted ({} or leaving them out) takes the
//   method's default; a given value is used as it is (see each method).
// - Node handles are node addresses as signed 32-bit integers, 0 for none.
// - Methods returning JsonNodeRef hand out a new reference with its own lock; it has no value
//   (HasValue false) when the method failed. It is usable only while its node exists.
// - A source (const JsonNodeRef*) may be any reference or document, even this object or one
//   into the same tree; only its node is read, its lock is never taken. Null has no value.
// Nothing throws and nothing is shown: every failure is the method's result value.
#pragma once

#include <cstdint>
#include <optional>

#include "base/caller_array.h"
#include "base/json_types.h"
#include "base/utf16_bytes.h"
#include "platform/platform.h"

namespace ks {

struct JsonNode;
class JsonTextArray;
class JsonUtf16Array;
class JsonRefArray;

// An optional argument: omitted (no argument, {} or std::nullopt) or given (a T, or an engaged
// std::optional<T>). The stored value is always initialised.
template <class T>
class JsonOpt {
 public:
  constexpr JsonOpt() = default;
  constexpr JsonOpt(T v) : value_(v), given_(true) {}
  constexpr JsonOpt(std::nullopt_t) {}
  constexpr JsonOpt(const std::optional<T>& o) : value_(o.value_or(T{})), given_(o.has_value()) {}
  constexpr bool has_value() const { return given_; }
  constexpr T value_or(T fallback) const { return given_ ? value_ : fallback; }
  constexpr const T& operator*() const { return value_; }
  constexpr explicit operator bool() const { return given_; }

 private:
  T value_{};
  bool given_ = false;
};

// A caller's comparison routine for SortByRoutine: two node handles and the caller's flag;
// negative when the first goes before the second, 0 when equal, positive when after.
using JsonCompareRoutine = int32_t(KS_STDCALL*)(int32_t first, int32_t second, int32_t flag);

class JsonNodeRef {
 public:
  // A reference without a value and with its lock not set up.
  JsonNodeRef();
  // The copy routine: the same node, a lock of its own in the source's state.
  JsonNodeRef(const JsonNodeRef& o);
  JsonNodeRef& operator=(const JsonNodeRef& o);
  // The destroy routine of a reference: deletes the lock when set up; the tree is untouched.
  ~JsonNodeRef();

  // ---- lock and handle (no lock taken) -----------------------------------------------
  // Sets the lock up once (spin count 4000); later calls do nothing.
  void SetUpLock();
  // Deletes the lock; the next locking method sets it up again.
  void DeleteLock();
  plat::CriticalSection* GetLock();
  // 1 once the lock is set up, else 0.
  int32_t IsLockSetUp() const;
  bool HasValue() const;
  int32_t GetNodeHandle() const;
  // Refers to the node with that handle (0: none). The old node is neither freed nor changed.
  // The handle is not checked: it must come from GetNodeHandle or NewValue and still exist.
  void SetNodeHandle(int32_t handle);
  // A new unattached node of a JsonKind (base/json_types.h) from this node's heap, as a handle; 0
  // for another kind, for an object without a value, or when memory runs out. Whoever attaches or
  // adopts it (SetNodeHandle on a document) owns it.
  int32_t NewValue(int32_t kind);

  // ---- typed values ---------------------------------------------------------------
  // Readers change nothing and never fail; a missing or mismatched value gives the empty
  // text, false or 0. GetText/GetNumberText give a number's written form as it was read.
  char* GetText(const char* path = nullptr);
  Utf16ByteString GetTextUtf16(Utf16ByteView path = {});
  char* GetNumberText(const char* path = nullptr);
  Utf16ByteString GetNumberTextUtf16(Utf16ByteView path = {});
  bool GetBool(const char* path = nullptr);
  bool GetBoolUtf16(Utf16ByteView path = {});
  // A String is read as a decimal number (full-width digits, point and space count as ASCII).
  double GetDouble(const char* path = nullptr);
  double GetDoubleUtf16(Utf16ByteView path = {});
  // A Double is truncated toward zero (outside the 64-bit range or NaN: INT64_MIN).
  int64_t GetInt64(const char* path = nullptr);
  int64_t GetInt64Utf16(Utf16ByteView path = {});
  // The low 32 bits of the GetInt64 result (Strings: leading decimal integer).
  int32_t GetInt(const char* path = nullptr);
  int32_t GetIntUtf16(Utf16ByteView path = {});
  // JSON text of the value; pretty default false, escape default true, initialChars
  // (buffer size) omitted or <= 0 means 1024. Missing value: the empty text.
  char* GetJson(const char* path = nullptr, JsonOpt<bool> pretty = {}, JsonOpt<bool> escape = {},
                JsonOpt<int32_t> initialChars = {});
  Utf16ByteString GetJsonUtf16(Utf16ByteView path = {}, JsonOpt<bool> pretty = {},
                               JsonOpt<bool> escape = {}, JsonOpt<int32_t> initialChars = {});

  // Writers create the path (retyping nodes on the way) and replace the value in place;
  // false only when there is no node to write to.
  bool SetNull(const char* path = nullptr);
  bool SetNullUtf16(Utf16ByteView path = {});
  bool SetBool(const char* path, bool b);
  bool SetBoolUtf16(Utf16ByteView path, bool b);
  bool SetInt(const char* path, int32_t v);
  bool SetIntUtf16(Utf16ByteView path, int32_t v);
  bool SetInt64(const char* path, int64_t v);
  bool SetInt64Utf16(Utf16ByteView path, int64_t v);
  bool SetDouble(const char* path, double v);
  bool SetDoubleUtf16(Utf16ByteView path, double v);
  bool SetText(const char* path, const char* text);
  bool SetTextUtf16(Utf16ByteView path, Utf16ByteView text);
  // Parses json into the value at the path (options default 1: decode \u escapes). False
  // on any parse failure; the value is then left empty with the kind the parse gave it.
  bool SetJson(const char* path, const char* json, JsonOpt<int32_t> options = {});
  bool SetJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options = {});

  // ---- structure editing ---------------------------------------------------------------
  // kind omitted is kJsonNull; a number that is no JsonKind gives a reference without a value.
  JsonNodeRef AddMember(const char* path, const char* name, JsonOpt<int32_t> kind = {});
  JsonNodeRef AddMemberUtf16(Utf16ByteView path, Utf16ByteView name, JsonOpt<int32_t> kind = {});
  // A new name goes to position index (0 ... member count); an existing name is replaced in
  // place and index is ignored.
  JsonNodeRef InsertMember(const char* path, int32_t index, const char* name,
                           JsonOpt<int32_t> kind = {});
  JsonNodeRef InsertMemberUtf16(Utf16ByteView path, int32_t index, Utf16ByteView name,
                                JsonOpt<int32_t> kind = {});
  JsonNodeRef AppendNew(const char* path = nullptr, JsonOpt<int32_t> kind = {});
  JsonNodeRef AppendNewUtf16(Utf16ByteView path = {}, JsonOpt<int32_t> kind = {});
  JsonNodeRef InsertNew(const char* path, int32_t index, JsonOpt<int32_t> kind = {});
  JsonNodeRef InsertNewUtf16(Utf16ByteView path, int32_t index, JsonOpt<int32_t> kind = {});

  // Copies of a source's value. PutMemberCopy looks at the source before the path,
  // SetMemberCopy after it (so the path is created even for a source without a value).
  bool PutMemberCopy(const char* path, const char* name, const JsonNodeRef* source);
  bool PutMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name, const JsonNodeRef* source);
  bool SetMemberCopy(const char* path, const char* name, const JsonNodeRef* source);
  bool SetMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name, const JsonNodeRef* source);
  bool AppendCopy(const char* path, const JsonNodeRef* source);
  bool AppendCopyUtf16(Utf16ByteView path, const JsonNodeRef* source);
  // index beyond the end pads the array with nulls; index < 0 gives false.
  bool SetItemCopy(const char* path, int32_t index, const JsonNodeRef* source);
  bool SetItemCopyUtf16(Utf16ByteView path, int32_t index, const JsonNodeRef* source);
  // The value at the path keeps its place and name and takes a copy of the source's content;
  // a source that is that value itself, or lies inside it, is copied before the value changes.
  bool SetCopy(const char* path, const JsonNodeRef* source);
  bool SetCopyUtf16(Utf16ByteView path, const JsonNodeRef* source);
  bool MergeMembers(const char* path, const JsonNodeRef* source);
  bool AppendItems(const char* path, const JsonNodeRef* source);

  bool RemoveMember(const char* path, const char* name);
  bool RemoveMemberUtf16(Utf16ByteView path, Utf16ByteView name);
  bool RemoveItem(const char* path, int32_t index);
  bool RemoveItemUtf16(Utf16ByteView path, int32_t index);
  void Clear(const char* path = nullptr);
  void ClearUtf16(Utf16ByteView path = {});
  // buckets / capacity omitted, 0 or negative: 11 / 8.
  bool SetObject(const char* path = nullptr, JsonOpt<int32_t> buckets = {});
  bool SetObjectUtf16(Utf16ByteView path = {}, JsonOpt<int32_t> buckets = {});
  bool SetArray(const char* path = nullptr, JsonOpt<int32_t> capacity = {});
  bool SetArrayUtf16(Utf16ByteView path = {}, JsonOpt<int32_t> capacity = {});
  // options default 1, addMissing default false.
  bool MergeJson(const char* path, const char* json, JsonOpt<int32_t> options = {},
                 JsonOpt<bool> addMissing = {});
  bool MergeJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options = {},
                      JsonOpt<bool> addMissing = {});
  // descending and ignoreCase default false.
  bool SortByName(const char* path = nullptr, JsonOpt<bool> descending = {},
                  JsonOpt<bool> ignoreCase = {});
  bool SortByNameUtf16(Utf16ByteView path = {}, JsonOpt<bool> descending = {},
                       JsonOpt<bool> ignoreCase = {});
  // routine runs under this object's lock; flag default 0; the last argument has no effect.
  void SortByRoutine(const char* path, JsonCompareRoutine routine, JsonOpt<int32_t> flag = {},
                     JsonOpt<int32_t> unused = {});
  void SortByRoutineUtf16(Utf16ByteView path, JsonCompareRoutine routine,
                          JsonOpt<int32_t> flag = {}, JsonOpt<int32_t> unused = {});

  // ---- navigation and enumeration ------------------------------------------------------
  // The value's JsonKind (base/json_types.h), kJsonNoKind when the path leads nowhere.
  int32_t GetKind(const char* path = nullptr);
  int32_t GetKindUtf16(Utf16ByteView path = {});
  int32_t GetCount(const char* path = nullptr);
  int32_t GetCountUtf16(Utf16ByteView path = {});
  // False for the empty path.
  bool Exists(const char* path);
  bool ExistsUtf16(Utf16ByteView path);
  char* GetName(const char* path = nullptr);
  Utf16ByteString GetNameUtf16(Utf16ByteView path = {});
  // Fills names with the member names in insertion order and returns their number. A value
  // that is not an object with a member map gives 0 and leaves the array as it was.
  int32_t GetMemberNames(const char* path, JsonTextArray* names);
  int32_t GetMemberNamesUtf16(Utf16ByteView path, JsonUtf16Array* names);
  // Fills children with references to the members or items; no children gives 0 and leaves
  // the array as it was.
  int32_t GetChildren(const char* path, JsonRefArray* children);
  int32_t GetChildrenUtf16(Utf16ByteView path, JsonRefArray* children);
  JsonNodeRef GetParent(const char* path = nullptr);
  JsonNodeRef GetParentUtf16(Utf16ByteView path = {});
  JsonNodeRef GetMember(const char* path, const char* name);
  JsonNodeRef GetMemberUtf16(Utf16ByteView path, Utf16ByteView name);
  JsonNodeRef GetItem(const char* path, int32_t index);
  JsonNodeRef GetItemUtf16(Utf16ByteView path, int32_t index);
  // The value at the path, created as null when missing.
  JsonNodeRef GetNode(const char* path);
  JsonNodeRef GetNodeUtf16(Utf16ByteView path);
  // An unattached deep copy of the value (created when missing); freed only by a document
  // that adopts it with SetNodeHandle.
  JsonNodeRef Clone(const char* path = nullptr);
  JsonNodeRef CloneUtf16(Utf16ByteView path = {});

  // The method table of the class: slot 0 destroy, 1 copy, then the methods that
  // json/document_slots.def lists.
  const void* const* methodTable() const { return methods_; }

 protected:
  explicit JsonNodeRef(const void* const* table);
  JsonNodeRef(const void* const* table, const JsonNodeRef& o);

  const void* const* methods_;
  JsonNode* node_;
  plat::CriticalSection lock_;
  uint32_t lockSetUp_;

  friend struct JsonObjectLayout;
  friend class JsonLockGuard;

 private:
  // Runs a method's helper on node_ under the lock (json/node_ref_internal.h).
  template <auto Helper, class... A>
  auto locked(const A&... a);
};

// Field offsets of the object record, checked where the tables are made.
struct JsonObjectLayout {
  static constexpr size_t kSize = 36;
  static constexpr size_t kMethods = 0, kNode = 4, kLock = 8, kLockSetUp = 32;
  static void check();
};

// The caller's arrays (base/caller_array.h: {items, count}, one process-heap block). The
// enumerating methods replace an array's whole content; destruction frees every element.

// Code page 936 texts (plug-in texts, free with textFree), filled by GetMemberNames.
class JsonTextArray : public CallerArray<char*> {
 public:
  const char* operator[](int32_t i) const { return items_[i]; }
  // Slot i (null after reset) takes an owned text.
  void put(int32_t i, char* text) { items_[i] = text; }
};

// UTF-16 byte strings, filled by GetMemberNamesUtf16.
class JsonUtf16Array : public CallerArray<Utf16ByteString> {
 public:
  const Utf16ByteString& operator[](int32_t i) const { return items_[i]; }
  void put(int32_t i, Utf16ByteString s) { items_[i] = static_cast<Utf16ByteString&&>(s); }
};

// JsonNodeRef objects, filled by GetChildren: it destroys the old references (their destroy
// routine) before it fills the array; reset makes references without a value. The elements
// never move once made, since each holds its own lock.
class JsonRefArray : public CallerArray<JsonNodeRef> {
 public:
  JsonNodeRef& operator[](int32_t i) { return items_[i]; }
  const JsonNodeRef& operator[](int32_t i) const { return items_[i]; }
};

static_assert(sizeof(JsonTextArray) == 8 && sizeof(JsonUtf16Array) == 8 &&
                  sizeof(JsonRefArray) == 8,
              "a caller's array is {items, count}");

}  // namespace ks
