// Conversions between API values and GVariants.

#include "src/common/value_codec.h"

#include <string>

namespace cefcompat {

const char kProcessMessageName[] = "cefcompat.process-message";
const char kMediaChannelName[] = "cefcompat.media-channel";
const char kFindFrameName[] = "cefcompat.find-frame";
const char kFrameLoadName[] = "cefcompat.frame-load";
const char kBodyAckName[] = "cefcompat.body-ack";
const char kWakeLockName[] = "cefcompat.wake-lock";

namespace {

GVariant* DictToVariant(CefRefPtr<CefDictionaryValue> dict);

GVariant* ValueToVariant(CefRefPtr<CefValue> value) {
  switch (value ? value->GetType() : VTYPE_NULL) {
    case VTYPE_BOOL:
      return g_variant_new_boolean(value->GetBool());
    case VTYPE_INT:
      return g_variant_new_int32(value->GetInt());
    case VTYPE_DOUBLE:
      return g_variant_new_double(value->GetDouble());
    case VTYPE_STRING: {
      std::string s = value->GetString();
      return g_variant_new_string(s.c_str());
    }
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> bin = value->GetBinary();
      return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bin->GetRawData(),
                                       bin->GetSize(), 1);
    }
    case VTYPE_DICTIONARY:
      return DictToVariant(value->GetDictionary());
    case VTYPE_LIST:
      return ListToVariant(value->GetList());
    default:
      return g_variant_new_tuple(nullptr, 0);
  }
}

GVariant* DictToVariant(CefRefPtr<CefDictionaryValue> dict) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  CefDictionaryValue::KeyList keys;
  dict->GetKeys(keys);
  for (const CefString& key : keys) {
    std::string k = key;
    g_variant_builder_add(&builder, "{sv}", k.c_str(),
                          ValueToVariant(dict->GetValue(key)));
  }
  return g_variant_builder_end(&builder);
}

CefRefPtr<CefValue> VariantToValue(GVariant* v) {
  CefRefPtr<CefValue> value = CefValue::Create();
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
    value->SetBool(g_variant_get_boolean(v));
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) {
    value->SetInt(g_variant_get_int32(v));
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
    value->SetDouble(g_variant_get_double(v));
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
    value->SetString(std::string(g_variant_get_string(v, nullptr)));
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTESTRING)) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(v, &size, 1);
    CefRefPtr<CefBinaryValue> bin = CefBinaryValue::Create(data, size);
    if (bin) {
      value->SetBinary(bin);
    }
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("a{sv}"))) {
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    GVariantIter iter;
    g_variant_iter_init(&iter, v);
    const gchar* key = nullptr;
    GVariant* child = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &child)) {
      dict->SetValue(std::string(key), VariantToValue(child));
      g_variant_unref(child);
    }
    value->SetDictionary(dict);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("av"))) {
    CefRefPtr<CefListValue> list = CefListValue::Create();
    VariantToList(v, list);
    value->SetList(list);
  }
  return value;
}

}  // namespace

GVariant* ListToVariant(CefRefPtr<CefListValue> list) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
  size_t size = list ? list->GetSize() : 0;
  for (size_t i = 0; i < size; ++i) {
    g_variant_builder_add(&builder, "v", ValueToVariant(list->GetValue(i)));
  }
  return g_variant_builder_end(&builder);
}

void VariantToList(GVariant* variant, CefRefPtr<CefListValue> list) {
  list->Clear();
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av"))) {
    return;
  }
  gsize n = g_variant_n_children(variant);
  for (gsize i = 0; i < n; ++i) {
    GVariant* boxed = g_variant_get_child_value(variant, i);
    GVariant* inner = g_variant_get_variant(boxed);
    list->SetValue(i, VariantToValue(inner));
    g_variant_unref(inner);
    g_variant_unref(boxed);
  }
}

GVariant* MessageToVariant(CefRefPtr<CefProcessMessage> message,
                           bool main_frame,
                           const std::string& frame_id) {
  std::string name = message->GetName();
  return g_variant_new("(sbs@av)", name.c_str(), main_frame, frame_id.c_str(),
                       ListToVariant(message->GetArgumentList()));
}

CefRefPtr<CefProcessMessage> VariantToMessage(GVariant* variant,
                                              bool* main_frame,
                                              std::string* frame_id) {
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(sbsav)"))) {
    return nullptr;
  }
  const gchar* name = nullptr;
  gboolean is_main = FALSE;
  const gchar* id = nullptr;
  GVariant* args = nullptr;
  g_variant_get(variant, "(&sb&s@av)", &name, &is_main, &id, &args);
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(std::string(name));
  VariantToList(args, message->GetArgumentList());
  g_variant_unref(args);
  if (main_frame) {
    *main_frame = is_main;
  }
  if (frame_id) {
    *frame_id = id;
  }
  return message;
}

}  // namespace cefcompat
