// C string structures of the API: UTF-16 is the default string type.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
#pragma once

#include <stddef.h>
#include <wchar.h>

#include "include/internal/cef_export.h"

#ifdef __cplusplus
extern "C" {
// Defines the C layout of wide, UTF-8 and UTF-16 strings and the functions that set, clear,
// compare and convert them. Each structure carries its text, its length and the function that
// releases the text, so ownership travels with the data. Conversions read a pointer and a length
// and write to an output structure, which the caller later passes to the clear function of its
// type.
typedef char16_t char16_t_cef;
#else
#include <uchar.h>
// In C, char16_t is a typedef from uchar.h, while in C++ it is a built-in type; the alias gives
// both languages one name.
typedef char16_t char16_t_cef;
#endif

typedef struct _cef_string_wide_t {
  wchar_t* str;
  // Counts elements, not bytes: on Linux a wchar_t takes 4 bytes, so length 3 means 12 bytes of
  // text.
  size_t length;
  // Releases |str|. It is null when the structure merely refers to text held elsewhere, so
  // clearing then leaves that text alone.
  void (*dtor)(wchar_t* str);
} cef_string_wide_t;

typedef struct _cef_string_utf8_t {
  char* str;
  size_t length;
  void (*dtor)(char* str);
} cef_string_utf8_t;

typedef struct _cef_string_utf16_t {
  char16_t_cef* str;
  // Counts 16-bit units. A character beyond U+FFFF takes two, so "a" followed by one emoji has
  // length 3.
  size_t length;
  void (*dtor)(char16_t_cef* str);
} cef_string_utf16_t;

// Each setter copies |src| when |copy| is true, otherwise it references it.
CEF_EXPORT int cef_string_wide_set(const wchar_t* src,
                                   size_t src_len,
                                   cef_string_wide_t* output,
                                   int copy);
CEF_EXPORT int cef_string_utf8_set(const char* src,
                                   size_t src_len,
                                   cef_string_utf8_t* output,
                                   int copy);
CEF_EXPORT int cef_string_utf16_set(const char16_t_cef* src,
                                    size_t src_len,
                                    cef_string_utf16_t* output,
                                    int copy);

CEF_EXPORT void cef_string_wide_clear(cef_string_wide_t* str);
CEF_EXPORT void cef_string_utf8_clear(cef_string_utf8_t* str);
CEF_EXPORT void cef_string_utf16_clear(cef_string_utf16_t* str);

CEF_EXPORT int cef_string_wide_cmp(const cef_string_wide_t* str1,
                                   const cef_string_wide_t* str2);
CEF_EXPORT int cef_string_utf8_cmp(const cef_string_utf8_t* str1,
                                   const cef_string_utf8_t* str2);
CEF_EXPORT int cef_string_utf16_cmp(const cef_string_utf16_t* str1,
                                    const cef_string_utf16_t* str2);

// The length usually changes with the encoding, so use the one in |output|: U+00E9 is one wide
// element but two UTF-8 bytes.
CEF_EXPORT int cef_string_wide_to_utf8(const wchar_t* src,
                                       size_t src_len,
                                       cef_string_utf8_t* output);
CEF_EXPORT int cef_string_utf8_to_wide(const char* src,
                                       size_t src_len,
                                       cef_string_wide_t* output);
CEF_EXPORT int cef_string_wide_to_utf16(const wchar_t* src,
                                        size_t src_len,
                                        cef_string_utf16_t* output);
CEF_EXPORT int cef_string_utf16_to_wide(const char16_t_cef* src,
                                        size_t src_len,
                                        cef_string_wide_t* output);
CEF_EXPORT int cef_string_utf8_to_utf16(const char* src,
                                        size_t src_len,
                                        cef_string_utf16_t* output);
CEF_EXPORT int cef_string_utf16_to_utf8(const char16_t_cef* src,
                                        size_t src_len,
                                        cef_string_utf8_t* output);
CEF_EXPORT int cef_string_ascii_to_wide(const char* src,
                                        size_t src_len,
                                        cef_string_wide_t* output);
CEF_EXPORT int cef_string_ascii_to_utf16(const char* src,
                                         size_t src_len,
                                         cef_string_utf16_t* output);

// A string returned on the heap, with two things to release: the text and the structure around it.
// cef_string_userfree_utf16_free() handles both, so whoever takes over the text must zero the
// structure before calling it.
typedef cef_string_utf16_t* cef_string_userfree_utf16_t;
CEF_EXPORT cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc(void);
CEF_EXPORT void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t str);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
