// CefStringUTF16: a UTF-16 string that either owns its structure or refers
// to one owned elsewhere (as in `CefString(&settings.cache_path) = path`).
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
#pragma once

#include <cstring>
#include <string>
#include <utility>

#include "include/internal/cef_string_types.h"

// Wraps a UTF-16 C structure that is allocated on first use or borrowed from elsewhere; a null
// pointer stands for an empty string. Constructors and assignments lead to the FromString family,
// which clears on empty input and otherwise converts or copies into the current structure. Reads
// go back out through ToString() and its siblings. The ownership flag decides whether the
// destructor releases the structure or just lets go of it, and the attach and detach methods move
// text across the C boundary without copying it.
class CefStringUTF16 {
 public:
  typedef char16_t char_type;
  typedef cef_string_utf16_t struct_type;
  typedef cef_string_userfree_utf16_t userfree_struct_type;

  CefStringUTF16() = default;
  // Copies the text even when |str| merely refers to another structure, so the new object is
  // independent of it.
  CefStringUTF16(const CefStringUTF16& str) {
    FromString16(str.c_str(), str.length());
  }
  CefStringUTF16(const std::string& src) { FromString(src); }
  CefStringUTF16(const char* src) {
    // A null pointer leaves the string empty; building a std::string from null would be undefined
    // behaviour.
    if (src) {
      FromString(std::string(src));
    }
  }
  CefStringUTF16(const std::wstring& src) { FromWString(src); }
  CefStringUTF16(const wchar_t* src) {
    if (src) {
      FromWString(std::wstring(src));
    }
  }
  CefStringUTF16(const std::u16string& src) {
    FromString16(src.data(), src.size());
  }
  CefStringUTF16(const char16_t* src) {
    if (src) {
      FromString16(src, std::char_traits<char16_t>::length(src));
    }
  }
  // With |copy| false the string refers to |src| directly, so that buffer must outlive it.
  CefStringUTF16(const char_type* src, size_t src_len, bool copy) {
    if (src && src_len > 0) {
      FromString(src, src_len, copy);
    }
  }
  // Refers to |src| without taking ownership; |src| must outlive this object.
  CefStringUTF16(const struct_type* src) {
    if (src) {
      // The const is cast away because later assignments write into the referenced structure. That
      // is how assigning to a temporary CefString fills in a settings field.
      string_ = const_cast<struct_type*>(src);
      owner_ = false;
    }
  }

  virtual ~CefStringUTF16() { ClearAndFree(); }

  const char_type* c_str() const { return string_ ? string_->str : nullptr; }
  size_t length() const { return string_ ? string_->length : 0; }
  size_t size() const { return length(); }
  bool empty() const { return length() == 0; }

  int compare(const CefStringUTF16& str) const {
    // Empty strings are settled before the C call because their structure pointer may be null. An
    // unallocated string therefore equals one of length 0, and both sort before any text.
    if (empty() && str.empty()) {
      return 0;
    }
    if (empty()) {
      return -1;
    }
    if (str.empty()) {
      return 1;
    }
    return cef_string_utf16_cmp(GetStruct(), str.GetStruct());
  }

  // Drops the text but keeps the structure and its ownership, so a borrowed structure is emptied
  // in place and can be filled again.
  void clear() {
    if (string_) {
      cef_string_utf16_clear(string_);
    }
  }

  // Exchanges pointers together with ownership flags, so no text is copied and each structure is
  // still released by the right object.
  void swap(CefStringUTF16& str) {
    std::swap(string_, str.string_);
    std::swap(owner_, str.owner_);
  }

  bool IsOwner() const { return owner_; }
  const struct_type* GetStruct() const { return string_; }
  struct_type* GetWritableStruct() {
    // Allocates on demand, so C code that fills the structure never receives null.
    AllocIfNeeded();
    return string_;
  }

  void ClearAndFree() {
    if (!string_) {
      return;
    }
    // A borrowed structure keeps its text; just the pointer to it is dropped.
    if (owner_) {
      clear();
      delete string_;
    }
    string_ = nullptr;
    owner_ = false;
  }

  // With |owner| true the structure is later released with delete, so it must come from new.
  void Attach(struct_type* str, bool owner) {
    ClearAndFree();
    string_ = str;
    owner_ = owner;
  }

  void AttachToUserFree(userfree_struct_type str) {
    ClearAndFree();
    if (!str) {
      return;
    }
    // ClearAndFree() left no structure, so this allocates a fresh one that belongs to this object.
    AllocIfNeeded();
    owner_ = true;
    std::memcpy(string_, str, sizeof(struct_type));
    // The text now belongs to this object. Zeroing |str| makes the next call free the outer
    // structure without the text.
    std::memset(str, 0, sizeof(struct_type));
    cef_string_userfree_utf16_free(str);
  }

  void Detach(struct_type* str) {
    // Overwrites |str| without releasing anything, so its former text must already be cleared.
    if (str) {
      std::memset(str, 0, sizeof(struct_type));
    }
    if (string_ && str) {
      std::memcpy(str, string_, sizeof(struct_type));
      // Empties this side so that ClearAndFree() does not release the text just handed over. A
      // borrowed structure ends up empty as well.
      std::memset(string_, 0, sizeof(struct_type));
    }
    ClearAndFree();
  }

  userfree_struct_type DetachToUserFree() {
    // An empty string yields null rather than an empty structure, so callers must accept null.
    if (empty()) {
      return nullptr;
    }
    userfree_struct_type str = cef_string_userfree_utf16_alloc();
    std::memcpy(str, string_, sizeof(struct_type));
    std::memset(string_, 0, sizeof(struct_type));
    ClearAndFree();
    return str;
  }

  bool FromString(const char_type* src, size_t src_len, bool copy) {
    if (src == nullptr || src_len == 0) {
      clear();
      return true;
    }
    // Reuses the current structure when there is one, which lets a borrowed structure receive the
    // new text.
    AllocIfNeeded();
    return cef_string_utf16_set(src, src_len, string_, copy) ? true : false;
  }

  bool FromString(const std::string& str) {
    if (str.empty()) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return cef_string_utf8_to_utf16(str.data(), str.length(), string_) ? true
                                                                       : false;
  }

  bool FromWString(const std::wstring& str) {
    if (str.empty()) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return cef_string_wide_to_utf16(str.data(), str.length(), string_) ? true
                                                                       : false;
  }

  bool FromString16(const std::u16string& str) {
    return FromString16(str.data(), str.size());
  }

  bool FromASCII(const char* str) {
    size_t len = str ? std::strlen(str) : 0;
    if (len == 0) {
      clear();
      return true;
    }
    AllocIfNeeded();
    return cef_string_ascii_to_utf16(str, len, string_) ? true : false;
  }

  std::string ToString() const {
    if (empty()) {
      return std::string();
    }
    cef_string_utf8_t out = {nullptr, 0, nullptr};
    cef_string_utf16_to_utf8(string_->str, string_->length, &out);
    // Copies the converted text before it is cleared below. The "" stands in when the conversion
    // produced no buffer.
    std::string result(out.str ? out.str : "", out.length);
    cef_string_utf8_clear(&out);
    return result;
  }

  std::wstring ToWString() const {
    if (empty()) {
      return std::wstring();
    }
    cef_string_wide_t out = {nullptr, 0, nullptr};
    cef_string_utf16_to_wide(string_->str, string_->length, &out);
    std::wstring result(out.str ? out.str : L"", out.length);
    cef_string_wide_clear(&out);
    return result;
  }

  std::u16string ToString16() const {
    if (empty()) {
      return std::u16string();
    }
    return std::u16string(string_->str, string_->length);
  }

  bool operator<(const CefStringUTF16& str) const { return compare(str) < 0; }
  bool operator<=(const CefStringUTF16& str) const { return compare(str) <= 0; }
  bool operator>(const CefStringUTF16& str) const { return compare(str) > 0; }
  bool operator>=(const CefStringUTF16& str) const { return compare(str) >= 0; }
  bool operator==(const CefStringUTF16& str) const { return compare(str) == 0; }
  bool operator!=(const CefStringUTF16& str) const { return compare(str) != 0; }

  CefStringUTF16& operator=(const CefStringUTF16& str) {
    // Self-assignment would pass the string's own buffer as both source and destination.
    if (this != &str) {
      FromString16(str.c_str(), str.length());
    }
    return *this;
  }
  operator std::string() const { return ToString(); }
  CefStringUTF16& operator=(const std::string& str) {
    FromString(str);
    return *this;
  }
  CefStringUTF16& operator=(const char* str) {
    FromString(std::string(str ? str : ""));
    return *this;
  }
  operator std::wstring() const { return ToWString(); }
  CefStringUTF16& operator=(const std::wstring& str) {
    FromWString(str);
    return *this;
  }
  CefStringUTF16& operator=(const wchar_t* str) {
    FromWString(std::wstring(str ? str : L""));
    return *this;
  }
  operator std::u16string() const { return ToString16(); }
  CefStringUTF16& operator=(const std::u16string& str) {
    FromString16(str);
    return *this;
  }
  CefStringUTF16& operator=(const char16_t* str) {
    FromString16(str ? std::u16string(str) : std::u16string());
    return *this;
  }

 private:
  bool FromString16(const char16_t* src, size_t len) {
    return FromString(src, len, true);
  }

  void AllocIfNeeded() {
    if (string_ == nullptr) {
      string_ = new struct_type;
      // new leaves the fields undefined; zeroing them ensures the first setter finds no stray
      // pointer or release function.
      std::memset(string_, 0, sizeof(struct_type));
      owner_ = true;
    }
  }

  struct_type* string_ = nullptr;
  bool owner_ = false;
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
