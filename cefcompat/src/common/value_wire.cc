// Writing and reading process-message records (layout in value_wire.h).

#include "src/common/value_wire.h"

#include <cstdint>
#include <cstring>

namespace cefcompat {

namespace {

// Deeper nesting is refused, so that a hostile record cannot exhaust the
// reader's stack; GVariant, the earlier form, had the same limit.
constexpr int kMaxDepth = 128;

// Appends the object's raw bytes. Callers cast to a fixed-width type first, because the width
// written here must equal the one that Reader::Get later asks for.
template <typename T>
void Put(const T& value, std::string* out) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void PutText(const char* data, size_t size, std::string* out) {
  // The size goes first, so the reader needs no terminator and the bytes may include NUL: "ab"
  // takes 4 + 2 = 6 bytes.
  Put(static_cast<uint32_t>(size), out);
  out->append(data, size);
}

void PutText(const std::string& text, std::string* out) {
  PutText(text.data(), text.size(), out);
}

void PutList(CefRefPtr<CefListValue> list, std::string* out);
void PutDictionary(CefRefPtr<CefDictionaryValue> dict, std::string* out);

// Writes a type byte and then the payload, calling PutList or PutDictionary for containers, which
// call back here for their items. The type is taken once, with a null pointer treated as a null
// value, so the cases below can use |value| unchecked.
void PutValue(CefRefPtr<CefValue> value, std::string* out) {
  const CefValueType type = value ? value->GetType() : VTYPE_NULL;
  switch (type) {
    case VTYPE_BOOL:
      Put(static_cast<uint8_t>(type), out);
      Put(static_cast<uint8_t>(value->GetBool() ? 1 : 0), out);
      return;
    case VTYPE_INT:
      Put(static_cast<uint8_t>(type), out);
      Put(static_cast<int32_t>(value->GetInt()), out);
      return;
    case VTYPE_DOUBLE:
      Put(static_cast<uint8_t>(type), out);
      Put(value->GetDouble(), out);
      return;
    case VTYPE_STRING:
      Put(static_cast<uint8_t>(type), out);
      PutText(value->GetString().ToString(), out);
      return;
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> binary = value->GetBinary();
      Put(static_cast<uint8_t>(type), out);
      // Binary data has the same size-then-bytes form as a string; only the type byte tells them
      // apart.
      PutText(static_cast<const char*>(binary->GetRawData()), binary->GetSize(),
              out);
      return;
    }
    case VTYPE_DICTIONARY:
      Put(static_cast<uint8_t>(type), out);
      PutDictionary(value->GetDictionary(), out);
      return;
    case VTYPE_LIST:
      Put(static_cast<uint8_t>(type), out);
      PutList(value->GetList(), out);
      return;
    default:  // null and invalid arrive as null
      Put(static_cast<uint8_t>(VTYPE_NULL), out);
      return;
  }
}

void PutList(CefRefPtr<CefListValue> list, std::string* out) {
  // A null list is written like an empty one, as a count of 0.
  const size_t size = list ? list->GetSize() : 0;
  Put(static_cast<uint32_t>(size), out);
  for (size_t i = 0; i < size; ++i) {
    PutValue(list->GetValue(i), out);
  }
}

void PutDictionary(CefRefPtr<CefDictionaryValue> dict, std::string* out) {
  CefDictionaryValue::KeyList keys;
  dict->GetKeys(keys);
  // The count comes from the same key list that the loop walks, so it matches the number of pairs
  // that follow.
  Put(static_cast<uint32_t>(keys.size()), out);
  for (const CefString& key : keys) {
    PutText(key.ToString(), out);
    PutValue(dict->GetValue(key), out);
  }
}

// Reads from a byte range; every read checks what is left.
class Reader {
 public:
  Reader(const void* data, size_t size)
      : next_(static_cast<const char*>(data)),
        end_(static_cast<const char*>(data) + size) {}

  bool AtEnd() const { return next_ == end_; }

  template <typename T>
  bool Get(T* value) {
    // Compares sizes instead of computing next_ + sizeof(T), which could point past the end of the
    // buffer.
    if (static_cast<size_t>(end_ - next_) < sizeof(T)) {
      return false;
    }
    // Fields are packed without padding, so a number may be unaligned: the name's size starts at
    // offset 1, after the main-frame byte. memcpy reads it at any address.
    std::memcpy(value, next_, sizeof(T));
    next_ += sizeof(T);
    return true;
  }

  // A text's bytes, which stay in the record.
  bool GetText(const char** data, size_t* size) {
    uint32_t n = 0;
    // Get has already moved past the size when the right side is evaluated, so |n| is compared
    // with the bytes after it. A size of 5 with 3 bytes left fails, with the size already
    // consumed; callers give up at the first failure.
    if (!Get(&n) || static_cast<size_t>(end_ - next_) < n) {
      return false;
    }
    *data = next_;
    *size = n;
    next_ += n;
    return true;
  }

  bool GetText(std::string* text) {
    const char* data = nullptr;
    size_t size = 0;
    if (!GetText(&data, &size)) {
      return false;
    }
    text->assign(data, size);
    return true;
  }

  // A count of items that each take at least one byte: never more than
  // the bytes left, so that a lying count cannot make the reader allocate.
  bool GetCount(uint32_t* count) {
    return Get(count) && *count <= static_cast<size_t>(end_ - next_);
  }

 private:
  // The unread bytes are [next_, end_). The reader doesn't own them, so the record must outlive
  // it.
  const char* next_;
  const char* end_;
};

bool ReadList(Reader& in, int depth, CefRefPtr<CefListValue> list);
bool ReadDictionary(Reader& in, int depth, CefRefPtr<CefDictionaryValue> dict);

// Reads one value and hands it to |set|, which stores it in its container
// with the container's own setters (no intermediate CefValue to copy).
template <typename Setter>
bool ReadValue(Reader& in, int depth, Setter& set) {
  uint8_t type = 0;
  if (!in.Get(&type)) {
    return false;
  }
  switch (type) {
    case VTYPE_NULL:
      set.Null();
      return true;
    case VTYPE_BOOL: {
      uint8_t b = 0;
      if (!in.Get(&b)) {
        return false;
      }
      // Any non-zero byte reads as true.
      set.Bool(b != 0);
      return true;
    }
    case VTYPE_INT: {
      int32_t i = 0;
      if (!in.Get(&i)) {
        return false;
      }
      set.Int(i);
      return true;
    }
    case VTYPE_DOUBLE: {
      double d = 0;
      if (!in.Get(&d)) {
        return false;
      }
      set.Double(d);
      return true;
    }
    case VTYPE_STRING: {
      const char* data = nullptr;
      size_t size = 0;
      if (!in.GetText(&data, &size)) {
        return false;
      }
      // The bytes have no terminator in the record, so the string is built from pointer and size.
      set.String(CefString(std::string(data, size)));
      return true;
    }
    case VTYPE_BINARY: {
      const char* data = nullptr;
      size_t size = 0;
      if (!in.GetText(&data, &size)) {
        return false;
      }
      // An empty binary value cannot exist: null, as before.
      CefRefPtr<CefBinaryValue> binary = CefBinaryValue::Create(data, size);
      if (binary) {
        set.Binary(binary);
      } else {
        set.Null();
      }
      return true;
    }
    case VTYPE_DICTIONARY: {
      CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
      // The message's argument list is depth 0, so 128 levels of containers can nest below it and
      // the next is refused. The test comes before the recursive call, so the stack stops growing
      // there.
      if (depth >= kMaxDepth || !ReadDictionary(in, depth + 1, dict)) {
        return false;
      }
      // The container must be complete before it is handed over: SetDictionary and SetList store a
      // copy, so items added to |dict| afterwards would not reach the parent.
      set.Dictionary(dict);
      return true;
    }
    case VTYPE_LIST: {
      CefRefPtr<CefListValue> list = CefListValue::Create();
      if (depth >= kMaxDepth || !ReadList(in, depth + 1, list)) {
        return false;
      }
      set.List(list);
      return true;
    }
    // An unknown type byte has no known length, so nothing after it could be located and the whole
    // record is refused.
    default:
      return false;
  }
}

// Gives ReadValue the same set of calls for a list slot as DictionarySetter gives for a key, so
// one template serves both containers.
struct ListSetter {
  CefRefPtr<CefListValue> list;
  size_t index;
  void Null() { list->SetNull(index); }
  void Bool(bool v) { list->SetBool(index, v); }
  void Int(int v) { list->SetInt(index, v); }
  void Double(double v) { list->SetDouble(index, v); }
  void String(const CefString& v) { list->SetString(index, v); }
  void Binary(CefRefPtr<CefBinaryValue> v) { list->SetBinary(index, v); }
  void Dictionary(CefRefPtr<CefDictionaryValue> v) {
    list->SetDictionary(index, v);
  }
  void List(CefRefPtr<CefListValue> v) { list->SetList(index, v); }
};

struct DictionarySetter {
  CefRefPtr<CefDictionaryValue> dict;
  CefString key;
  void Null() { dict->SetNull(key); }
  void Bool(bool v) { dict->SetBool(key, v); }
  void Int(int v) { dict->SetInt(key, v); }
  void Double(double v) { dict->SetDouble(key, v); }
  void String(const CefString& v) { dict->SetString(key, v); }
  void Binary(CefRefPtr<CefBinaryValue> v) { dict->SetBinary(key, v); }
  void Dictionary(CefRefPtr<CefDictionaryValue> v) {
    dict->SetDictionary(key, v);
  }
  void List(CefRefPtr<CefListValue> v) { dict->SetList(key, v); }
};

// Fills the caller's list in place. On failure it may hold the items read so far, and the callers
// then discard it.
bool ReadList(Reader& in, int depth, CefRefPtr<CefListValue> list) {
  uint32_t count = 0;
  if (!in.GetCount(&count)) {
    return false;
  }
  list->Clear();
  ListSetter set{list, 0};
  // The loop counter is the setter's own index, so each value lands in the next slot and the list
  // grows by one item at a time.
  for (; set.index < count; ++set.index) {
    if (!ReadValue(in, depth, set)) {
      return false;
    }
  }
  return true;
}

bool ReadDictionary(Reader& in, int depth, CefRefPtr<CefDictionaryValue> dict) {
  uint32_t count = 0;
  if (!in.GetCount(&count)) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    if (!in.GetText(&key)) {
      return false;
    }
    // A repeated key is accepted and its later value replaces the earlier one, so the dictionary
    // can end up with fewer entries than |count|.
    DictionarySetter set{dict, CefString(key)};
    if (!ReadValue(in, depth, set)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The order of these writes must match the reads in ReadMessageRecord, since nothing in the record
// labels its fields. A message named "hi" with an empty frame identifier and no arguments takes 1
// + (4 + 2) + 4 + 4 = 15 bytes.
void WriteMessageRecord(CefRefPtr<CefProcessMessage> message,
                        bool main_frame,
                        const std::string& frame_id,
                        std::string* out) {
  Put(static_cast<uint8_t>(main_frame ? 1 : 0), out);
  PutText(message->GetName().ToString(), out);
  PutText(frame_id, out);
  PutList(message->GetArgumentList(), out);
}

CefRefPtr<CefProcessMessage> ReadMessageRecord(const void* data,
                                               size_t size,
                                               bool* main_frame,
                                               std::string* frame_id) {
  Reader in(data, size);
  uint8_t main = 0;
  std::string name;
  // The || chain reads the fields in record order and stops at the first failure. |frame_id| may
  // therefore be set even when null is returned, while |main_frame| is written only on success.
  if (!in.Get(&main) || !in.GetText(&name) || !in.GetText(frame_id)) {
    return nullptr;
  }
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  // GetArgumentList returns the message's own list, so filling it fills the message. Bytes left
  // over after the arguments make the record invalid.
  if (!ReadList(in, 0, message->GetArgumentList()) || !in.AtEnd()) {
    return nullptr;
  }
  *main_frame = main != 0;
  return message;
}

}  // namespace cefcompat
