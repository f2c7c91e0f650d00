# Source lists of the two process sides.
set(CEFCOMPAT_BROWSER_SOURCES
  src/browser/execute_process.cc
  src/browser/request_impl.cc
)
set(CEFCOMPAT_RENDERER_SOURCES
  src/renderer/media_source.cc
  src/renderer/render_browser.cc
  src/renderer/render_process.cc
  src/renderer/v8_impl.cc
  src/renderer/web_extension_entry.cc
)
