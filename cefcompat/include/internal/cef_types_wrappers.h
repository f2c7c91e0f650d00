// C++ forms of the C API structures: geometry values and settings whose
// strings are owned (cleared on destruction, copied on copy).
#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
#pragma once

#include <cstring>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// Gives the C structures constructors, setters and copy rules. The geometry classes add neither
// data members nor virtual functions, so converting one to its C structure loses nothing, and the
// implicit constructors convert back. Settings go through CefStructBase, which leaves what is
// particular to a structure to a Traits class: construction zeroes the fields and calls init,
// assignment calls set, and destruction calls clear.
class CefPoint : public cef_point_t {
 public:
  CefPoint() : cef_point_t{} {}
  CefPoint(const cef_point_t& r) : cef_point_t(r) {}
  CefPoint(int x, int y) : cef_point_t{x, y} {}

  // Both coordinates must be zero or less: (-3, 0) is empty, (0, 5) is not.
  bool IsEmpty() const { return x <= 0 && y <= 0; }
  void Set(int x_val, int y_val) { x = x_val, y = y_val; }
};

inline bool operator==(const CefPoint& a, const CefPoint& b) {
  return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const CefPoint& a, const CefPoint& b) {
  return !(a == b);
}

class CefRect : public cef_rect_t {
 public:
  CefRect() : cef_rect_t{} {}
  CefRect(const cef_rect_t& r) : cef_rect_t(r) {}
  CefRect(int x, int y, int width, int height)
      : cef_rect_t{x, y, width, height} {}

  // One missing dimension is enough here, unlike in CefPoint: 100 x 0 is empty.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  void Set(int x_val, int y_val, int width_val, int height_val) {
    x = x_val, y = y_val, width = width_val, height = height_val;
  }
  // The right and bottom edges are outside: with x = 10 and width = 5, the columns 10 to 14 match
  // and 15 does not. A rectangle of zero width or height contains no point.
  bool Contains(int point_x, int point_y) const {
    return point_x >= x && point_x < x + width && point_y >= y &&
           point_y < y + height;
  }
  bool Contains(const CefPoint& point) const {
    return Contains(point.x, point.y);
  }
};

inline bool operator==(const CefRect& a, const CefRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const CefRect& a, const CefRect& b) {
  return !(a == b);
}

class CefSize : public cef_size_t {
 public:
  CefSize() : cef_size_t{} {}
  CefSize(const cef_size_t& r) : cef_size_t(r) {}
  CefSize(int width, int height) : cef_size_t{width, height} {}

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  void Set(int width_val, int height_val) {
    width = width_val, height = height_val;
  }
};

inline bool operator==(const CefSize& a, const CefSize& b) {
  return a.width == b.width && a.height == b.height;
}
inline bool operator!=(const CefSize& a, const CefSize& b) {
  return !(a == b);
}

class CefInsets : public cef_insets_t {
 public:
  CefInsets() : cef_insets_t{} {}
  CefInsets(const cef_insets_t& r) : cef_insets_t(r) {}
  // The vertical edge comes first, whereas CefRect starts with the horizontal x.
  CefInsets(int top, int left, int bottom, int right)
      : cef_insets_t{top, left, bottom, right} {}

  void Set(int top_val, int left_val, int bottom_val, int right_val) {
    top = top_val, left = left_val, bottom = bottom_val, right = right_val;
  }
};

// Owns the strings of a settings structure: zeroed with its size set on
// construction, deep-copied on copy, strings cleared on destruction.
template <class Traits>
class CefStructBase : public Traits::struct_type {
 public:
  typedef typename Traits::struct_type struct_type;

  CefStructBase() : attached_to_(nullptr) { Init(); }
  virtual ~CefStructBase() {
    if (!attached_to_) {
      Traits::clear(this);
    }
  }
  // Init has to come first: the assignment works on an existing target, and its fields are
  // indeterminate until they are zeroed.
  CefStructBase(const CefStructBase& r) {
    Init();
    *this = r;
  }
  CefStructBase(const struct_type& r) {
    Init();
    *this = r;
  }

  void Reset() {
    // Before Init, whose memset would overwrite the string pointers while they still own memory.
    Traits::clear(this);
    Init();
  }

  void Set(const struct_type& source, bool copy) {
    Traits::set(&source, this, copy);
  }

  // Replaces the implicit assignment, which would copy string pointers and leave two owners for
  // one buffer. The cast selects the overload below; without it the call would recurse.
  CefStructBase& operator=(const CefStructBase& s) {
    return operator=(static_cast<const struct_type&>(s));
  }
  CefStructBase& operator=(const struct_type& s) {
    // On self-assignment, set would replace the same strings it is reading.
    if (&s != this) {
      Set(s, true);
    }
    return *this;
  }

 private:
  void Init() {
    // The cast and the size limit the zeroing to the C structure, so the virtual table pointer and
    // attached_to_ are not touched.
    std::memset(static_cast<struct_type*>(this), 0, sizeof(struct_type));
    attached_to_ = nullptr;
    // After the memset, which would otherwise wipe the size that init stores.
    Traits::init(this);
  }

  // The destructor clears the strings while this is null, which is what Init sets.
  struct_type* attached_to_;
};

struct CefSettingsTraits {
  typedef cef_settings_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s);
  static void set(const struct_type* src, struct_type* target, bool copy);
};
typedef CefStructBase<CefSettingsTraits> CefSettings;

struct CefBrowserSettingsTraits {
  typedef cef_browser_settings_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s);
  static void set(const struct_type* src, struct_type* target, bool copy);
};
typedef CefStructBase<CefBrowserSettingsTraits> CefBrowserSettings;

struct CefPopupFeaturesTraits {
  typedef cef_popup_features_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s) {}
  // A plain assignment whatever |copy| says; it takes over the source's size field too.
  static void set(const struct_type* src, struct_type* target, bool copy) {
    *target = *src;
  }
};
typedef CefStructBase<CefPopupFeaturesTraits> CefPopupFeatures;

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
