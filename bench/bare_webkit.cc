// The baseline for the benchmarks: a bare WebKitGTK program, without
// cefcompat, that shows a page from a custom scheme and echoes page
// messages with WebKit's user messages. It prints "loaded" at the page's
// load event and "result NAME MS" lines as the page reports them.
//
// Usage: bare_webkit [--roundtrips] [--sandbox]
//   --sandbox  runs the web processes in WebKit's sandbox, as linux-shell
//              does by default, so the two start the same processes

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kPage[] = R"(<html><head><title>bare</title></head><body><script>
window.addEventListener('load', () => bare_send('loaded'));
if (location.hash === '#roundtrips') {
  let pending = null;
  bare_set_callback(() => { const p = pending; pending = null; p(); });
  (async () => {
    let best = Infinity;
    for (let run = 0; run < 3; run++) {
      const t = performance.now();
      for (let i = 0; i < 1000; i++) {
        await new Promise(res => { pending = res; bare_send('rt'); });
      }
      best = Math.min(best, performance.now() - t);
    }
    bare_send('result roundtrip1000 ' + best.toFixed(1));
  })();
}
</script></body></html>)";

void ServePage(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(kPage, strlen(kPage), nullptr);
  webkit_uri_scheme_request_finish(request, stream, strlen(kPage), "text/html");
  g_object_unref(stream);
}

gboolean OnMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  GVariant* params = webkit_user_message_get_parameters(message);
  const char* text = params ? g_variant_get_string(params, nullptr) : "";
  if (strcmp(text, "rt") == 0) {
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new("echo", g_variant_new_string("echo:rt")),
        nullptr, nullptr, nullptr);
  } else {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
  return TRUE;
}

std::string ExecutableDirectory() {
  char buf[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string path(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  gtk_init(&argc, &argv);
  bool roundtrips = false;
  bool sandbox = false;
  for (int i = 1; i < argc; ++i) {
    roundtrips = roundtrips || strcmp(argv[i], "--roundtrips") == 0;
    sandbox = sandbox || strcmp(argv[i], "--sandbox") == 0;
  }
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, sandbox);
  webkit_web_context_set_web_extensions_directory(
      context, (ExecutableDirectory() + "bare_webext").c_str());
  webkit_web_context_register_uri_scheme(context, "bare", ServePage, nullptr,
                                         nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_signal_connect(view, "user-message-received", G_CALLBACK(OnMessage),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(
      WEBKIT_WEB_VIEW(view),
      roundtrips ? "bare://page/#roundtrips" : "bare://page/");
  gtk_main();
  return 0;
}
