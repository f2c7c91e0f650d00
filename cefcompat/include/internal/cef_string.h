// The default string type (UTF-16) and its C function names.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#pragma once

#include "include/internal/cef_string_types.h"

#ifdef __cplusplus
#include "include/internal/cef_string_wrappers.h"
// Makes UTF-16 the default string by mapping the neutral class, type and function names to their
// UTF-16 forms. Code written with the neutral names never states an encoding, so the types and
// macros below must change together.
typedef CefStringUTF16 CefString;
#endif

typedef char16_t_cef cef_char_t;
typedef cef_string_utf16_t cef_string_t;
typedef cef_string_userfree_utf16_t cef_string_userfree_t;

#define cef_string_set cef_string_utf16_set
// Fixes the copy argument at 1, so |output| gets its own buffer; cef_string_set leaves that choice
// to the caller.
#define cef_string_copy(src, src_len, output) \
  cef_string_utf16_set(src, src_len, output, 1)
#define cef_string_clear cef_string_utf16_clear
#define cef_string_cmp cef_string_utf16_cmp
#define cef_string_from_ascii cef_string_ascii_to_utf16
#define cef_string_from_utf8 cef_string_utf8_to_utf16
#define cef_string_from_wide cef_string_wide_to_utf16
#define cef_string_to_utf8 cef_string_utf16_to_utf8
#define cef_string_to_wide cef_string_utf16_to_wide
#define cef_string_userfree_alloc cef_string_userfree_utf16_alloc
#define cef_string_userfree_free cef_string_userfree_utf16_free

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_
