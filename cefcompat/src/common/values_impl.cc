// Value containers. Setting a container value stores a copy of it; getting
// one returns the stored object, so changes to it show in the parent.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

// Implements the in-memory tree of values that process messages carry as arguments. A ValueImpl
// pairs a type tag with its payload; lists and dictionaries hold such values and forward their
// typed getters and setters to them, so the conversion and copying rules sit in one place. Copy
// and IsEqual recurse down the tree. The static Create functions at the end hand out the objects,
// which are reference counted. No method takes a lock, so a tree that is being changed must not be
// used from another thread at the same time.
class BinaryValueImpl : public CefBinaryValue {
 public:
  BinaryValueImpl(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data),
              static_cast<const uint8_t*>(data) + size) {}

  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override {
    return that.get() == this;
  }
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override {
    if (!that || that->GetSize() != data_.size()) {
      return false;
    }
    // data() of an empty vector may be null, which memcmp must not be given even for zero bytes.
    return data_.empty() ||
           std::memcmp(that->GetRawData(), data_.data(), data_.size()) == 0;
  }
  CefRefPtr<CefBinaryValue> Copy() override {
    return new BinaryValueImpl(data_.data(), data_.size());
  }
  // The bytes don't change after construction, so the pointer stays good for as long as the caller
  // holds a reference to this object.
  const void* GetRawData() override { return data_.data(); }
  size_t GetSize() override { return data_.size(); }
  size_t GetData(void* buffer, size_t buffer_size, size_t offset) override {
    // This check also keeps the subtraction below from wrapping around, as both operands are
    // unsigned.
    if (offset >= data_.size() || !buffer) {
      return 0;
    }
    // Copies what fits and what is there: with 10 bytes stored, offset 8 and a buffer of 4, it
    // copies 2 and returns 2.
    size_t n = std::min(buffer_size, data_.size() - offset);
    std::memcpy(buffer, data_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> data_;
  IMPLEMENT_REFCOUNTING(BinaryValueImpl);
};

// One value of changeable type. type_ decides which payload field counts, and the getters check it
// before they read one. A new object is a null value.
class ValueImpl : public CefValue {
 public:
  ValueImpl() = default;

  bool IsValid() override { return true; }
  // Reports false even for a value held in a list or dictionary, since values keep no link to a
  // parent.
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefValue> that) override {
    // Types must match exactly, with none of the getters' conversions: an int 1 differs from a
    // bool true and from a double 1.0.
    if (!that || that->GetType() != type_) {
      return false;
    }
    switch (type_) {
      case VTYPE_NULL:
      case VTYPE_INVALID:
        return true;
      case VTYPE_BOOL:
        return that->GetBool() == bool_;
      case VTYPE_INT:
        return that->GetInt() == int_;
      case VTYPE_DOUBLE:
        // Plain floating-point comparison: a NaN differs even from its own copy, while 0.0 equals
        // -0.0.
        return that->GetDouble() == double_;
      case VTYPE_STRING:
        return that->GetString() == string_;
      case VTYPE_BINARY:
        return binary_->IsEqual(that->GetBinary());
      case VTYPE_DICTIONARY:
        return dict_->IsEqual(that->GetDictionary());
      case VTYPE_LIST:
        return list_->IsEqual(that->GetList());
      default:
        return false;
    }
  }
  // Makes a deep copy: nested containers are copied too, so later changes on either side don't
  // show in the other. Scalars left from an earlier type come along, but the getters ignore them.
  CefRefPtr<CefValue> Copy() override {
    CefRefPtr<ValueImpl> copy = new ValueImpl();
    copy->type_ = type_;
    copy->bool_ = bool_;
    copy->int_ = int_;
    copy->double_ = double_;
    copy->string_ = string_;
    if (binary_) {
      copy->binary_ = binary_->Copy();
    }
    if (dict_) {
      // False keeps empty children, so that they aren't lost whenever a value is copied.
      copy->dict_ = dict_->Copy(false);
    }
    if (list_) {
      copy->list_ = list_->Copy();
    }
    return copy;
  }
  CefValueType GetType() override { return type_; }
  // The scalar getters convert only some pairs and otherwise return a default. An int 3 reads as
  // true and 3.0; a bool true reads as 1 but as 0.0 from GetDouble; a double 3.5 reads as false
  // and 0.
  bool GetBool() override {
    return type_ == VTYPE_BOOL ? bool_
                               : (type_ == VTYPE_INT ? int_ != 0 : false);
  }
  int GetInt() override {
    return type_ == VTYPE_INT ? int_ : (type_ == VTYPE_BOOL ? bool_ : 0);
  }
  double GetDouble() override {
    return type_ == VTYPE_DOUBLE ? double_ : (type_ == VTYPE_INT ? int_ : 0.0);
  }
  CefString GetString() override {
    return type_ == VTYPE_STRING ? string_ : CefString();
  }
  // A value of another type gives null, so callers must check either the type or the result.
  CefRefPtr<CefBinaryValue> GetBinary() override {
    return type_ == VTYPE_BINARY ? binary_ : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary() override {
    return type_ == VTYPE_DICTIONARY ? dict_ : nullptr;
  }
  CefRefPtr<CefListValue> GetList() override {
    return type_ == VTYPE_LIST ? list_ : nullptr;
  }
  bool SetNull() override {
    Clear(VTYPE_NULL);
    return true;
  }
  bool SetBool(bool value) override {
    // Clear comes first in each setter: it sets the new type and drops the old payload, so called
    // after the assignment it would wipe a string or container just stored.
    Clear(VTYPE_BOOL);
    bool_ = value;
    return true;
  }
  bool SetInt(int value) override {
    Clear(VTYPE_INT);
    int_ = value;
    return true;
  }
  bool SetDouble(double value) override {
    Clear(VTYPE_DOUBLE);
    double_ = value;
    return true;
  }
  bool SetString(const CefString& value) override {
    Clear(VTYPE_STRING);
    string_ = value;
    return true;
  }
  bool SetBinary(CefRefPtr<CefBinaryValue> value) override {
    // A null argument is refused before Clear, so the previous value stays as it was.
    if (!value) {
      return false;
    }
    Clear(VTYPE_BINARY);
    // |value| may be this object's own binary_, which Clear has just released. The by-value
    // parameter still holds a reference, so the bytes are there to copy.
    binary_ = value->Copy();
    return true;
  }
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override {
    if (!value) {
      return false;
    }
    Clear(VTYPE_DICTIONARY);
    dict_ = value->Copy(false);
    return true;
  }
  bool SetList(CefRefPtr<CefListValue> value) override {
    if (!value) {
      return false;
    }
    Clear(VTYPE_LIST);
    // Storing a copy also prevents a list from ending up holding a reference to itself, a cycle
    // that reference counting would never free.
    list_ = value->Copy();
    return true;
  }

 private:
  // Leaves the bool, int and double fields alone: the setter overwrites the one it needs, and
  // type_ hides the others.
  void Clear(CefValueType type) {
    type_ = type;
    string_.clear();
    binary_ = nullptr;
    dict_ = nullptr;
    list_ = nullptr;
  }

  CefValueType type_ = VTYPE_NULL;
  bool bool_ = false;
  int int_ = 0;
  double double_ = 0;
  CefString string_;
  CefRefPtr<CefBinaryValue> binary_;
  CefRefPtr<CefDictionaryValue> dict_;
  CefRefPtr<CefListValue> list_;

  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// An ordered list of values. The pointers in items_ are never null, as an empty slot holds a
// CefValue of null type, so methods check the index and then use the item directly.
class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefListValue> that) override {
    return that.get() == this;
  }
  bool IsEqual(CefRefPtr<CefListValue> that) override {
    if (!that || that->GetSize() != items_.size()) {
      return false;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
      // Items are compared by position, so the same values in another order make a different list.
      if (!items_[i]->IsEqual(that->GetValue(i))) {
        return false;
      }
    }
    return true;
  }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> copy = new ListValueImpl();
    for (auto& item : items_) {
      copy->items_.push_back(item->Copy());
    }
    return copy;
  }
  bool SetSize(size_t size) override {
    // Growing adds a separate null value for each new slot; resize alone would add null pointers.
    // From 2 items, SetSize(4) appends two nulls and SetSize(1) drops the second item.
    while (items_.size() < size) {
      items_.push_back(CefValue::Create());
    }
    items_.resize(size);
    return true;
  }
  size_t GetSize() override { return items_.size(); }
  bool Clear() override {
    items_.clear();
    return true;
  }
  bool Remove(size_t index) override {
    if (index >= items_.size()) {
      return false;
    }
    // Later items move down by one, so an index held for one of them no longer fits.
    items_.erase(items_.begin() + static_cast<long>(index));
    return true;
  }
  CefValueType GetType(size_t index) override {
    // VTYPE_INVALID means that there is no such item; a stored null gives VTYPE_NULL.
    return index < items_.size() ? items_[index]->GetType() : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(size_t index) override {
    return index < items_.size() ? items_[index] : nullptr;
  }
  bool GetBool(size_t index) override {
    return index < items_.size() && items_[index]->GetBool();
  }
  int GetInt(size_t index) override {
    return index < items_.size() ? items_[index]->GetInt() : 0;
  }
  double GetDouble(size_t index) override {
    return index < items_.size() ? items_[index]->GetDouble() : 0;
  }
  CefString GetString(size_t index) override {
    return index < items_.size() ? items_[index]->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override {
    return index < items_.size() ? items_[index]->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    return index < items_.size() ? items_[index]->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override {
    return index < items_.size() ? items_[index]->GetList() : nullptr;
  }
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override {
    if (!value) {
      return false;
    }
    // Puts a new object in the slot, so a CefValue fetched earlier with GetValue is no longer part
    // of the list. The typed setters below change the existing object instead, and an earlier
    // pointer sees the change.
    Slot(index) = value->Copy();
    return true;
  }
  bool SetNull(size_t index) override { return Slot(index)->SetNull(); }
  bool SetBool(size_t index, bool value) override {
    return Slot(index)->SetBool(value);
  }
  bool SetInt(size_t index, int value) override {
    return Slot(index)->SetInt(value);
  }
  bool SetDouble(size_t index, double value) override {
    return Slot(index)->SetDouble(value);
  }
  bool SetString(size_t index, const CefString& value) override {
    return Slot(index)->SetString(value);
  }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override {
    // Slot runs before the null check in the value's own setter. On a list of one item,
    // SetBinary(3, nullptr) returns false and leaves a list of four.
    return Slot(index)->SetBinary(value);
  }
  bool SetDictionary(size_t index,
                     CefRefPtr<CefDictionaryValue> value) override {
    return Slot(index)->SetDictionary(value);
  }
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override {
    return Slot(index)->SetList(value);
  }

 private:
  // Grows the list with nulls up to |index|, as CEF does.
  CefRefPtr<CefValue>& Slot(size_t index) {
    if (index >= items_.size()) {
      SetSize(index + 1);
    }
    // The reference points into the vector, so it must be used before the list next grows or
    // shrinks.
    return items_[index];
  }

  std::vector<CefRefPtr<CefValue>> items_;
  IMPLEMENT_REFCOUNTING(ListValueImpl);
};

// Values under string keys. The map sorts keys by their bytes, so GetKeys, and with it a written
// record, lists them in that order and not in the order of insertion.
class DictionaryValueImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override {
    return that.get() == this;
  }
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override {
    if (!that || that->GetSize() != items_.size()) {
      return false;
    }
    for (auto& item : items_) {
      // GetValue gives null for a key that |that| lacks, and IsEqual answers false to null. With
      // equal sizes, finding each key here proves that both have the same keys.
      if (!item.second->IsEqual(that->GetValue(item.first))) {
        return false;
      }
    }
    return true;
  }
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryValueImpl> copy = new DictionaryValueImpl();
    for (auto& item : items_) {
      // Looks at direct children only, since the children are copied with their own empty
      // containers kept. {a: {}, b: {c: {}}} becomes {b: {c: {}}}.
      if (exclude_empty_children &&
          ((item.second->GetType() == VTYPE_LIST &&
            item.second->GetList()->GetSize() == 0) ||
           (item.second->GetType() == VTYPE_DICTIONARY &&
            item.second->GetDictionary()->GetSize() == 0))) {
        continue;
      }
      copy->items_[item.first] = item.second->Copy();
    }
    return copy;
  }
  size_t GetSize() override { return items_.size(); }
  bool Clear() override {
    items_.clear();
    return true;
  }
  bool HasKey(const CefString& key) override {
    return items_.count(key.ToString()) > 0;
  }
  bool GetKeys(KeyList& keys) override {
    // Whatever the caller's vector held is dropped; keys are not appended to it.
    keys.clear();
    for (auto& item : items_) {
      keys.push_back(item.first);
    }
    return true;
  }
  bool Remove(const CefString& key) override {
    return items_.erase(key.ToString()) > 0;
  }
  CefValueType GetType(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetType() : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(const CefString& key) override {
    // Uses find because operator[] would add an entry for a missing key and make a lookup change
    // the dictionary.
    auto it = items_.find(key.ToString());
    return it == items_.end() ? nullptr : it->second;
  }
  bool GetBool(const CefString& key) override {
    auto v = GetValue(key);
    return v && v->GetBool();
  }
  int GetInt(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetInt() : 0;
  }
  double GetDouble(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetDouble() : 0;
  }
  CefString GetString(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    auto v = GetValue(key);
    return v ? v->GetList() : nullptr;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override {
    if (!value) {
      return false;
    }
    // As in the list, this swaps in a new object, while the typed setters change the stored one or
    // create it for a new key.
    items_[key.ToString()] = value->Copy();
    return true;
  }
  bool SetNull(const CefString& key) override { return Slot(key)->SetNull(); }
  bool SetBool(const CefString& key, bool value) override {
    return Slot(key)->SetBool(value);
  }
  bool SetInt(const CefString& key, int value) override {
    return Slot(key)->SetInt(value);
  }
  bool SetDouble(const CefString& key, double value) override {
    return Slot(key)->SetDouble(value);
  }
  bool SetString(const CefString& key, const CefString& value) override {
    return Slot(key)->SetString(value);
  }
  bool SetBinary(const CefString& key,
                 CefRefPtr<CefBinaryValue> value) override {
    return Slot(key)->SetBinary(value);
  }
  bool SetDictionary(const CefString& key,
                     CefRefPtr<CefDictionaryValue> value) override {
    return Slot(key)->SetDictionary(value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    return Slot(key)->SetList(value);
  }

 private:
  CefRefPtr<CefValue>& Slot(const CefString& key) {
    // operator[] inserts a null pointer for a new key. It is filled at once, because the other
    // methods use a found entry without checking it. Map nodes don't move, so the reference
    // survives later insertions.
    CefRefPtr<CefValue>& slot = items_[key.ToString()];
    if (!slot) {
      slot = CefValue::Create();
    }
    return slot;
  }

  std::map<std::string, CefRefPtr<CefValue>> items_;
  IMPLEMENT_REFCOUNTING(DictionaryValueImpl);
};

// A fixed name with a changeable argument list. GetArgumentList hands out the list itself, so
// arguments are added by changing what it returns and need no call to store them.
class ProcessMessageImpl : public CefProcessMessage {
 public:
  ProcessMessageImpl(const CefString& name, CefRefPtr<CefListValue> args)
      : name_(name), args_(args) {}

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    // The constructor keeps the list it is given, so the copy needs its own; passing args_ would
    // make both messages share their arguments.
    return new ProcessMessageImpl(name_, args_->Copy());
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return args_; }

 private:
  const CefString name_;
  CefRefPtr<CefListValue> args_;
  IMPLEMENT_REFCOUNTING(ProcessMessageImpl);
};

}  // namespace

// static
CefRefPtr<CefValue> CefValue::Create() {
  return new ValueImpl();
}

// static
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data,
                                                 size_t data_size) {
  // Empty data gives null, not an empty object, so callers must check the result, as ReadValue
  // does when it stores null instead.
  if (!data || data_size == 0) {
    return nullptr;
  }
  return new BinaryValueImpl(data, data_size);
}

// static
CefRefPtr<CefListValue> CefListValue::Create() {
  return new ListValueImpl();
}

// static
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new DictionaryValueImpl();
}

// static
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  // Each message starts with its own empty list, so GetArgumentList can be used straight away.
  return new ProcessMessageImpl(name, CefListValue::Create());
}
