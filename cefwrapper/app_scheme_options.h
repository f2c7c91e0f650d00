#ifndef CEFWRAPPER_APP_SCHEME_OPTIONS_H_
#define CEFWRAPPER_APP_SCHEME_OPTIONS_H_

#include "include/cef_scheme.h"

// The options with which every process registers the "app" scheme: standard,
// display-isolated, secure and fetch-enabled (77). The browser process and
// every child process must register it identically.
inline constexpr int AppSchemeOptions =
    CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_DISPLAY_ISOLATED |
    CEF_SCHEME_OPTION_SECURE | CEF_SCHEME_OPTION_FETCH_ENABLED;

// The scheme name and host of the app's own URL space.
inline constexpr char kAppScheme[] = "app";
inline constexpr char kAppHost[] = "localhost";

#endif  // CEFWRAPPER_APP_SCHEME_OPTIONS_H_
