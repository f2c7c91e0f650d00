// Process messages as GVariants, for WebKit's user messages between the
// browser process and the web processes, and the names of those messages.
#ifndef CEFCOMPAT_SRC_COMMON_VALUE_CODEC_H_
#define CEFCOMPAT_SRC_COMMON_VALUE_CODEC_H_

#include <glib.h>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace cefcompat {

// User-message names.
extern const char kProcessMessageName[];  // a CefProcessMessage
extern const char kMediaChannelName[];    // a socket for a media source
extern const char kFindFrameName[];       // is there an iframe showing URL?
extern const char kFrameLoadName[];       // load a URL in a sub-frame
extern const char kWakeLockName[];        // a screen wake lock taken (b)
extern const char kBodyAckName[];         // answer once all before is taken

// A process message with routing data (from the main frame, frame
// identifier) as an "ay" variant holding its record (value_wire.h); a
// floating reference that owns the record's bytes, so nothing is copied
// until WebKit writes them to its connection. VariantToMessage returns null
// for anything else.
GVariant* MessageToVariant(CefRefPtr<CefProcessMessage> message,
                           bool main_frame,
                           const std::string& frame_id);
CefRefPtr<CefProcessMessage> VariantToMessage(GVariant* variant,
                                              bool* main_frame,
                                              std::string* frame_id);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_VALUE_CODEC_H_
