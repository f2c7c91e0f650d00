// Every download is cancelled, as in CEF without a CefDownloadHandler.

#include "src/browser/downloads.h"

#include "include/base/cef_logging.h"

namespace cefcompat {

namespace {

// Runs before WebKit's own handler picks a file: claiming the signal keeps
// any path from being chosen or made.
gboolean OnDecideDestination(WebKitDownload* download,
                             const gchar* suggested_filename,
                             gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // The URL is the page's choice and is not logged.
  LOG(INFO) << "A download was cancelled: downloads are not supported";
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(OnDecideDestination), nullptr);
  webkit_download_cancel(download);
}

}  // namespace

void CancelAllDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted),
                   nullptr);
}

}  // namespace cefcompat
