// Process messages in WebKit's user messages.

#include "src/common/value_codec.h"

#include <string>
#include <utility>

#include "src/common/value_wire.h"

namespace cefcompat {

// Turns a process message and its routing data into one flat byte variant and back. The record's
// layout is left to WriteMessageRecord and ReadMessageRecord; the code here handles the variant's
// type, the lifetime of the bytes and the optional outputs.
const char kProcessMessageName[] = "cefcompat.process-message";
const char kMediaChannelName[] = "cefcompat.media-channel";
const char kFindFrameName[] = "cefcompat.find-frame";
const char kFrameLoadName[] = "cefcompat.frame-load";
const char kBodyAckName[] = "cefcompat.body-ack";
const char kWakeLockName[] = "cefcompat.wake-lock";

GVariant* MessageToVariant(CefRefPtr<CefProcessMessage> message,
                           bool main_frame,
                           const std::string& frame_id) {
  auto* record = new std::string();
  WriteMessageRecord(message, main_frame, frame_id, record);
  // The variant points into |record|'s buffer after this function returns, so the string lives on
  // the heap and the callback deletes it once GLib drops the data.
  return g_variant_new_from_data(
      G_VARIANT_TYPE_BYTESTRING, record->data(), record->size(), TRUE,
      [](gpointer p) { delete static_cast<std::string*>(p); }, record);
}

CefRefPtr<CefProcessMessage> VariantToMessage(GVariant* variant,
                                              bool* main_frame,
                                              std::string* frame_id) {
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE_BYTESTRING)) {
    return nullptr;
  }
  // ReadMessageRecord can fill the identifier and still fail, so locals keep the caller's
  // variables unchanged unless the whole record is read.
  bool is_main = false;
  std::string id;
  CefRefPtr<CefProcessMessage> message = ReadMessageRecord(
      g_variant_get_data(variant), g_variant_get_size(variant), &is_main, &id);
  if (!message) {
    return nullptr;
  }
  if (main_frame) {
    *main_frame = is_main;
  }
  if (frame_id) {
    *frame_id = std::move(id);
  }
  return message;
}

}  // namespace cefcompat
