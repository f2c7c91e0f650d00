// A GStreamer source element for the custom schemes, so that <audio> and
// <video> can play app:// URLs. It gets its bytes from the browser process,
// which answers each range through the scheme's registered handler factory.
#ifndef CEFCOMPAT_SRC_RENDERER_MEDIA_SOURCE_H_
#define CEFCOMPAT_SRC_RENDERER_MEDIA_SOURCE_H_

#include <string>
#include <vector>

#include <webkit2/webkit-web-extension.h>

namespace cefcompat {

void RegisterMediaSource(WebKitWebExtension* extension,
                         const std::vector<std::string>& schemes);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_MEDIA_SOURCE_H_
