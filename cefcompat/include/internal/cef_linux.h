// Linux forms of the main arguments and window information.
#ifndef CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
#define CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
#pragma once

#include "include/internal/cef_types_linux.h"
#include "include/internal/cef_types_wrappers.h"

// Gives the Linux C structures C++ behaviour: the main arguments gain constructors, and the window
// information gains initialisation, clearing and copying through a traits class that CefStructBase
// calls.
typedef cef_window_handle_t CefWindowHandle;
typedef cef_cursor_handle_t CefCursorHandle;

class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() : cef_main_args_t{} {}
  CefMainArgs(const cef_main_args_t& r) : cef_main_args_t(r) {}
  // Stores the |argv_arg| pointer itself, so the argument array must outlive this object.
  CefMainArgs(int argc_arg, char** argv_arg)
      : cef_main_args_t{argc_arg, argv_arg} {}
};

struct CefWindowInfoTraits {
  typedef cef_window_info_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s) { cef_string_clear(&s->window_name); }
  static void set(const struct_type* src, struct_type* target, bool copy) {
    // Releases the old name first, because the assignment below overwrites the pointer to it.
    cef_string_clear(&target->window_name);
    *target = *src;
    // The assignment made both structures point at the same text. Blanking the target's name keeps
    // the setter from releasing the buffer of |src|.
    target->window_name = cef_string_t{};
    cef_string_set(src->window_name.str, src->window_name.length,
                   &target->window_name, copy);
  }
};

class CefWindowInfo : public CefStructBase<CefWindowInfoTraits> {
 public:
  typedef CefStructBase<CefWindowInfoTraits> parent;

  CefWindowInfo() : parent() {}
  explicit CefWindowInfo(const cef_window_info_t& r) : parent(r) {}

  void SetAsChild(CefWindowHandle parent_window, const CefRect& window_bounds) {
    this->parent_window = parent_window;
    bounds = window_bounds;
  }
  void SetAsWindowless(CefWindowHandle parent_window) {
    windowless_rendering_enabled = true;
    this->parent_window = parent_window;
  }
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
