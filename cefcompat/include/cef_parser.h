// URL, Base64 and escaping helpers.
#ifndef CEF_INCLUDE_CEF_PARSER_H_
#define CEF_INCLUDE_CEF_PARSER_H_
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

// Converts between raw bytes and Base64 text, and between plain and percent-encoded text.
CefString CefBase64Encode(const void* data, size_t data_size);
CefRefPtr<CefBinaryValue> CefBase64Decode(const CefString& data);
// With use_plus a space becomes "+" instead of "%20": "a b" gives "a+b".
CefString CefURIEncode(const CefString& text, bool use_plus);
CefString CefURIDecode(const CefString& text,
                       bool convert_to_utf8,
                       cef_uri_unescape_rule_t unescape_rule);

#endif  // CEF_INCLUDE_CEF_PARSER_H_
