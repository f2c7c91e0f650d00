// Images with representations at several scale factors.
#ifndef CEF_INCLUDE_CEF_IMAGE_H_
#define CEF_INCLUDE_CEF_IMAGE_H_
#pragma once

#include "include/cef_base.h"

// Keeps one picture as a set of bitmaps for different scale factors. CreateImage() gives the
// object, and AddPNG() or AddJPEG() then adds encoded data for one factor and reports success.
class CefImage : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefImage> CreateImage();

  virtual bool IsEmpty() = 0;
  virtual bool IsSame(CefRefPtr<CefImage> that) = 0;
  virtual bool AddPNG(float scale_factor,
                      const void* png_data,
                      size_t png_data_size) = 0;
  virtual bool AddJPEG(float scale_factor,
                       const void* jpeg_data,
                       size_t jpeg_data_size) = 0;
  // In CEF, the size is independent of the scale: a 32 wide image has 64 pixels at factor 2.
  virtual size_t GetWidth() = 0;
  virtual size_t GetHeight() = 0;
  virtual bool HasRepresentation(float scale_factor) = 0;
  virtual bool RemoveRepresentation(float scale_factor) = 0;
  // The factor found is returned separately, as it may differ from the one asked for.
  virtual bool GetRepresentationInfo(float scale_factor,
                                     float& actual_scale_factor,
                                     int& pixel_width,
                                     int& pixel_height) = 0;
};

#endif  // CEF_INCLUDE_CEF_IMAGE_H_
