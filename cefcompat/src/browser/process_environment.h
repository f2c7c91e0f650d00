// The variables the browser process hands to WebKit and to the processes
// WebKit starts. When setenv adds a variable, glibc moves the environment's
// array and frees the old one under any getenv of another thread, and the
// program's extensions start threads before CefInitialize. Giving a
// variable a new value or removing it frees nothing. So each variable is
// added once at the top of start-up, in CefExecuteProcess (the first call of
// a CEF program's main, before it starts any thread), and from then on only
// given its value or removed.
#ifndef CEFCOMPAT_SRC_BROWSER_PROCESS_ENVIRONMENT_H_
#define CEFCOMPAT_SRC_BROWSER_PROCESS_ENVIRONMENT_H_

#include <string>

namespace cefcompat {

// Where WebKit's UI process starts its inspector server.
extern const char kInspectorServerVariable[];
// The URL schemes WebKit's media player takes besides http(s) and blob.
extern const char kMediaProtocolsVariable[];
// WebKit's switches for its DMA-BUF renderer and for GPU compositing: any
// value but "0" turns them off. The user's own values always stand.
extern const char kDisableDmabufVariable[];
extern const char kDisableCompositingVariable[];

// Adds the variables above that are not set yet. Only before any thread.
void ReserveEnvironment();

// Gives |name| |value|: in place when it exists, as after
// ReserveEnvironment(); otherwise it is added.
void SetEnvironmentValue(const char* name, const std::string& value);

// Whether the user had set the two WebKit switches above before start-up.
bool UserSetDisableDmabuf();
bool UserSetDisableCompositing();

// Keeps the DMA-BUF switch that ReserveEnvironment() added (as "1") or
// removes it. The user's own value is never touched.
void SetDmabufRendererDisabled(bool disabled);

// Removes the inspector variable if ReserveEnvironment() added it and it
// was not given a value since, so that WebKit never sees the placeholder.
void DropInspectorPlaceholder();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PROCESS_ENVIRONMENT_H_
