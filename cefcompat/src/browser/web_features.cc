// See web_features.h.

#include "src/browser/web_features.h"

#include <cstring>

namespace cefcompat {

namespace {

// WebKit's identifiers; each is "stable" or "mature" in WebKitGTK 2.50.
const char* const kFeatures[] = {
    // navigator.storage: persist(), persisted(), estimate() before big saves.
    "StorageAPI",
    "StorageAPIEstimate",
    // screen.orientation: games lock the orientation when they go
    // fullscreen and fail where the object is missing.
    "ScreenOrientationAPI",
    // Gamepad.vibrationActuator for rumble.
    "GamepadVibrationActuator",
    // WebGL on an OffscreenCanvas in a worker, as engines render off the
    // main thread.
    "AllowWebGLInWorkers",
};

}  // namespace

void EnableChromiumWebFeatures(WebKitSettings* settings) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  const gsize count = webkit_feature_list_get_length(all);
  for (const char* wanted : kFeatures) {
    for (gsize i = 0; i < count; ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (strcmp(webkit_feature_get_identifier(feature), wanted) == 0) {
        webkit_settings_set_feature_enabled(settings, feature, TRUE);
        break;
      }
    }
  }
  webkit_feature_list_unref(all);
}

}  // namespace cefcompat
