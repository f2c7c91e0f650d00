// Base64 and URI escaping with Chromium's rules.

#include <string>

#include <glib.h>

#include "include/cef_parser.h"

namespace {

bool IsHex(char c) {
  return g_ascii_isxdigit(c);
}

// Characters that CefURIEncode leaves alone (Chromium's EscapeQueryParamValue
// keeps alphanumerics and "*-._").
bool KeepInQuery(unsigned char c) {
  return g_ascii_isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
}

bool ShouldUnescape(unsigned char c, int rules) {
  if (rules & UU_URL_SPECIAL_CHARS_EXCEPT_PATH_SEPARATORS) {
    return !(c == '/' || c == '\\') || (rules & UU_PATH_SEPARATORS);
  }
  if (c == '/' || c == '\\') {
    return (rules & UU_PATH_SEPARATORS) != 0;
  }
  if (c == ' ') {
    return (rules & UU_SPACES) != 0;
  }
  if (c < 0x20 || c == 0x7F) {
    return (rules & UU_SPOOFING_AND_CONTROL_CHARS) != 0;
  }
  if (c >= 0x80) {
    // Bytes of multi-byte UTF-8 sequences are always unescaped.
    return true;
  }
  // URL-special characters keep their escapes unless asked otherwise.
  static const char kSpecial[] = "#%&+,:;=?@[]^`{|}\"<>";
  for (const char* p = kSpecial; *p; ++p) {
    if (c == static_cast<unsigned char>(*p)) {
      return false;
    }
  }
  return true;
}

}  // namespace

CefString CefBase64Encode(const void* data, size_t data_size) {
  if (!data || data_size == 0) {
    return CefString();
  }
  gchar* encoded = g_base64_encode(static_cast<const guchar*>(data), data_size);
  CefString result = std::string(encoded);
  g_free(encoded);
  return result;
}

CefRefPtr<CefBinaryValue> CefBase64Decode(const CefString& data) {
  std::string text = data;
  if (text.empty()) {
    return nullptr;
  }
  gsize size = 0;
  guchar* decoded = g_base64_decode(text.c_str(), &size);
  CefRefPtr<CefBinaryValue> value = CefBinaryValue::Create(decoded, size);
  g_free(decoded);
  return value;
}

CefString CefURIEncode(const CefString& text, bool use_plus) {
  std::string in = text;
  std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : in) {
    if (use_plus && c == ' ') {
      out += '+';
    } else if (KeepInQuery(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

CefString CefURIDecode(const CefString& text,
                       bool convert_to_utf8,
                       cef_uri_unescape_rule_t unescape_rule) {
  std::string in = text;
  if (unescape_rule == UU_NONE) {
    return text;
  }
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%' && i + 2 < in.size() && IsHex(in[i + 1]) && IsHex(in[i + 2])) {
      unsigned char value =
          static_cast<unsigned char>((g_ascii_xdigit_value(in[i + 1]) << 4) |
                                     g_ascii_xdigit_value(in[i + 2]));
      if (ShouldUnescape(value, unescape_rule)) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    } else if (c == '+' && (unescape_rule & UU_REPLACE_PLUS_WITH_SPACE)) {
      out += ' ';
      continue;
    }
    out += c;
  }
  if (convert_to_utf8 &&
      !g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) {
    // Chromium keeps the escaped text when the result is not valid UTF-8.
    return text;
  }
  return out;
}
