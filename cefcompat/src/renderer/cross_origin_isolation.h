// Cross-origin isolation of the pages that the program serves from its own
// schemes. WebKit makes a document cross-origin isolated only when the
// network process loaded it (http, https) with COOP and COEP headers; a
// document from a custom scheme stays unisolated whatever its headers say.
#ifndef CEFCOMPAT_SRC_RENDERER_CROSS_ORIGIN_ISOLATION_H_
#define CEFCOMPAT_SRC_RENDERER_CROSS_ORIGIN_ISOLATION_H_

#include <string>
#include <vector>

#include <jsc/jsc.h>

namespace cefcompat {

// The variable through which a user sets JavaScriptCore's option.
inline constexpr char kSharedArrayBufferVariable[] = "JSC_useSharedArrayBuffer";

// Turns JavaScriptCore's "useSharedArrayBuffer" on, unless the user set it
// through kSharedArrayBufferVariable. Call before the process's first
// script: JavaScriptCore reads the option as it makes a global object, and
// freezes its options once its first VM exists.
void EnableSharedArrayBuffer();

// True when a frame showing |frame_uri| in a page whose main frame shows
// |page_uri| is cross-origin isolated: the page is on one of
// |isolated_schemes| and the frame has the page's origin (the main frame
// has it too).
bool IsIsolatedDocument(const std::string& page_uri,
                        const std::string& frame_uri,
                        const std::vector<std::string>& isolated_schemes);

// Makes "crossOriginIsolated" read true in the window of |context|. Call
// from window-object-cleared, before the document's own scripts.
void ReportCrossOriginIsolated(JSCContext* context);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_CROSS_ORIGIN_ISOLATION_H_
