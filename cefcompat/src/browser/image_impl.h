// CefImage over GdkPixbuf, as GTK windows take it for their icons.
#ifndef CEFCOMPAT_SRC_BROWSER_IMAGE_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_IMAGE_IMPL_H_

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "include/cef_image.h"

namespace cefcompat {

// Pixbuf of an image at its largest scale; new reference or null.
GdkPixbuf* ImageToPixbuf(CefRefPtr<CefImage> image);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_IMAGE_IMPL_H_
