// A display (monitor) as the Views framework sees it.
#ifndef CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_
#define CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_
#pragma once

#include <cstdint>

#include "include/cef_base.h"

class CefDisplay : public CefBaseRefCounted {
 public:
  static CefRefPtr<CefDisplay> GetPrimaryDisplay();

  virtual int64_t GetID() = 0;
  virtual float GetDeviceScaleFactor() = 0;
  virtual CefRect GetBounds() = 0;
  virtual CefRect GetWorkArea() = 0;
  virtual int GetRotation() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_DISPLAY_H_
