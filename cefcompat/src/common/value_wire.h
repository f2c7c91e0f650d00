// Process messages as flat bytes: the form in which they cross between the
// browser process and the web processes. A page message is a short list of
// strings, so a flat record written in one pass (and read in one pass,
// without a tree of intermediate objects) costs far less than a general
// GVariant tree. Both ends are the same build on the same machine: numbers
// are in the machine's own byte order.
//
//   message := u8 main_frame, text name, text frame_id, list arguments
//   text    := u32 size, size bytes (any bytes, NUL included)
//   list    := u32 count, count x value
//   dict    := u32 count, count x (text key, value)
//   value   := u8 CefValueType, then: nothing (null), u8 (bool), i32 (int),
//              f64 (double), text (string, binary), dict or list
#ifndef CEFCOMPAT_SRC_COMMON_VALUE_WIRE_H_
#define CEFCOMPAT_SRC_COMMON_VALUE_WIRE_H_

#include <cstddef>
#include <string>

#include "include/cef_process_message.h"

namespace cefcompat {

// Appends |message|'s record, with its routing data, to |out|.
void WriteMessageRecord(CefRefPtr<CefProcessMessage> message,
                        bool main_frame,
                        const std::string& frame_id,
                        std::string* out);

// The message of a record written by WriteMessageRecord, or null when
// |data| is not exactly one well-formed record (the bytes come from another
// process, which may be compromised).
CefRefPtr<CefProcessMessage> ReadMessageRecord(const void* data,
                                               size_t size,
                                               bool* main_frame,
                                               std::string* frame_id);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_VALUE_WIRE_H_
