// Web features that Chromium ships on and WebKitGTK leaves off by default,
// although WebKit marks them stable, which pages written for Chromium (games
// among them) call without checking. cefcompat/README.md says why each.
#ifndef CEFCOMPAT_SRC_BROWSER_WEB_FEATURES_H_
#define CEFCOMPAT_SRC_BROWSER_WEB_FEATURES_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

// Turns them on in |settings|; a feature this WebKit does not know is
// skipped.
void EnableChromiumWebFeatures(WebKitSettings* settings);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_WEB_FEATURES_H_
