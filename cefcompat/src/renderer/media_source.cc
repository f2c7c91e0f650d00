// Media source element (filled in below).

#include "src/renderer/media_source.h"

namespace cefcompat {

void RegisterMediaSource(WebKitWebExtension* extension,
                         const std::vector<std::string>& schemes) {}

}  // namespace cefcompat
