// CefImage over GdkPixbuf: one decoded bitmap per scale factor.

#include "src/browser/image_impl.h"

#include <map>

namespace cefcompat {

// Holds one decoded pixbuf per scale factor in a map ordered by scale, and answers size and lookup
// questions from it. PNG and JPEG data take the same path through a GdkPixbufLoader, which tells
// the format from the bytes. The map owns one reference to each pixbuf, given up on removal or
// destruction. Window icons get the bitmap with the highest scale, through ImageToPixbuf.
class ImageImpl : public CefImage {
 public:
  ~ImageImpl() override {
    for (auto& r : reps_) {
      g_object_unref(r.second);
    }
  }

  bool IsEmpty() override { return reps_.empty(); }
  bool IsSame(CefRefPtr<CefImage> that) override { return that.get() == this; }
  bool AddPNG(float scale_factor, const void* data, size_t size) override {
    return AddEncoded(scale_factor, data, size);
  }
  bool AddJPEG(float scale_factor, const void* data, size_t size) override {
    return AddEncoded(scale_factor, data, size);
  }
  size_t GetWidth() override {
    GdkPixbuf* p = Base();
    return p ? static_cast<size_t>(gdk_pixbuf_get_width(p)) : 0;
  }
  size_t GetHeight() override {
    GdkPixbuf* p = Base();
    return p ? static_cast<size_t>(gdk_pixbuf_get_height(p)) : 0;
  }
  bool HasRepresentation(float scale_factor) override {
    return reps_.count(scale_factor) > 0;
  }
  bool RemoveRepresentation(float scale_factor) override {
    auto it = reps_.find(scale_factor);
    if (it == reps_.end()) {
      return false;
    }
    g_object_unref(it->second);
    reps_.erase(it);
    return true;
  }
  bool GetRepresentationInfo(float scale_factor,
                             float& actual_scale_factor,
                             int& pixel_width,
                             int& pixel_height) override {
    if (reps_.empty()) {
      return false;
    }
    // Picks the smallest scale not below the requested one, else the largest there is. With 1.0
    // and 2.0 stored, 1.5 gives 2.0, and 3.0 runs off the end and steps back to 2.0.
    auto it = reps_.lower_bound(scale_factor);
    if (it == reps_.end()) {
      --it;
    }
    actual_scale_factor = it->first;
    pixel_width = gdk_pixbuf_get_width(it->second);
    pixel_height = gdk_pixbuf_get_height(it->second);
    return true;
  }

  // The largest representation (new reference), for window icons.
  GdkPixbuf* Largest() {
    if (reps_.empty()) {
      return nullptr;
    }
    return GDK_PIXBUF(g_object_ref(reps_.rbegin()->second));
  }

 private:
  // Borrowed pointer, null when empty: the 1.0 bitmap, else the one with the lowest scale. Its
  // pixel size is not divided by its scale, so a lone 64-pixel bitmap at 2.0 makes GetWidth()
  // return 64.
  GdkPixbuf* Base() {
    if (reps_.empty()) {
      return nullptr;
    }
    auto it = reps_.find(1.0f);
    return it != reps_.end() ? it->second : reps_.begin()->second;
  }

  bool AddEncoded(float scale_factor, const void* data, size_t size) {
    // A scale that is already present is refused, not replaced; RemoveRepresentation() has to come
    // first.
    if (!data || size == 0 || reps_.count(scale_factor)) {
      return false;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(data),
                                      size, nullptr) &&
              gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) {
      // The loader owns the pixbuf it returns, so the map needs its own reference before the
      // loader is released.
      reps_[scale_factor] = GDK_PIXBUF(g_object_ref(pixbuf));
    } else if (!ok) {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pixbuf != nullptr;
  }

  std::map<float, GdkPixbuf*> reps_;  // strong references
  IMPLEMENT_REFCOUNTING(ImageImpl);
};

// The cast relies on CreateImage() making every CefImage an ImageImpl. The caller must unref the
// result.
GdkPixbuf* ImageToPixbuf(CefRefPtr<CefImage> image) {
  if (!image || image->IsEmpty()) {
    return nullptr;
  }
  return static_cast<ImageImpl*>(image.get())->Largest();
}

}  // namespace cefcompat

// static
CefRefPtr<CefImage> CefImage::CreateImage() {
  return new cefcompat::ImageImpl();
}
