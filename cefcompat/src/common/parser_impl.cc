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

// ASCII characters that every rule unescapes: those a URL carries the same
// escaped or not (letters, digits and a few marks). The others could change
// how a URL parses ("#", "?", "&", "=", "+", "/", ".", ...) and need a rule.
bool AlwaysUnescaped(unsigned char c) {
  return g_ascii_isalnum(c) || c == '"' || c == '-' || c == '<' || c == '>' ||
         c == '_' || c == '~';
}

bool ShouldUnescapeAscii(unsigned char c, int rules) {
  if (AlwaysUnescaped(c)) {
    return true;
  }
  if (c == ' ') {
    return (rules & UU_SPACES) != 0;
  }
  if (c == '/' || c == '\\') {
    return (rules & UU_PATH_SEPARATORS) != 0;
  }
  if (c < 0x20) {
    return (rules & UU_SPOOFING_AND_CONTROL_CHARS) != 0;
  }
  return (rules & UU_URL_SPECIAL_CHARS_EXCEPT_PATH_SEPARATORS) != 0;
}

// Characters that could pass for something else in a shown URL: invisible
// formatting characters, spaces and separators other than " ", blank
// fillers, variation selectors and the lock symbols of a browser's UI.
bool IsSpoofingCharacter(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_FORMAT:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_CONTROL:
      return true;
    default:
      break;
  }
  return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || (c >= 0x180B && c <= 0x180E) || c == 0x2800 ||
         c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || c == 0x1F50F || c == 0x1F510 ||
         c == 0x1F512 || c == 0x1F513 || (c >= 0xE0000 && c <= 0xE0FFF);
}

// The byte escaped at |in[i]| ("%XX"), if there is one.
bool EscapedByteAt(const std::string& in, size_t i, unsigned char* value) {
  if (i + 2 >= in.size() || in[i] != '%' || !IsHex(in[i + 1]) ||
      !IsHex(in[i + 2])) {
    return false;
  }
  *value = static_cast<unsigned char>((g_ascii_xdigit_value(in[i + 1]) << 4) |
                                      g_ascii_xdigit_value(in[i + 2]));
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
  const int rules = unescape_rule;
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char bytes[4];
    if (!EscapedByteAt(in, i, &bytes[0])) {
      const bool plus = in[i] == '+' && (rules & UU_REPLACE_PLUS_WITH_SPACE);
      out += plus ? ' ' : in[i];
      ++i;
      continue;
    }
    // A character of several bytes is judged whole: collect the escaped
    // continuation bytes its first byte announces.
    const size_t length = bytes[0] >= 0xF0   ? 4
                          : bytes[0] >= 0xE0 ? 3
                          : bytes[0] >= 0xC0 ? 2
                                             : 1;
    size_t count = 1;
    while (count < length && EscapedByteAt(in, i + 3 * count, &bytes[count]) &&
           (bytes[count] & 0xC0) == 0x80) {
      ++count;
    }
    const gunichar c = g_utf8_get_char_validated(
        reinterpret_cast<const gchar*>(bytes), static_cast<gssize>(count));
    if (bytes[0] < 0x80) {
      if (ShouldUnescapeAscii(bytes[0], rules)) {
        out += static_cast<char>(bytes[0]);
      } else {
        out.append(in, i, 3);
      }
      i += 3;
    } else if (c == static_cast<gunichar>(-1) ||
               c == static_cast<gunichar>(-2)) {
      // Not UTF-8: the byte as it is (the text then fails the UTF-8 check
      // below, as in Chromium).
      out += static_cast<char>(bytes[0]);
      i += 3;
    } else if (IsSpoofingCharacter(c) &&
               !(rules & UU_SPOOFING_AND_CONTROL_CHARS)) {
      out.append(in, i, 3 * count);
      i += 3 * count;
    } else {
      out.append(reinterpret_cast<const char*>(bytes), count);
      i += 3 * count;
    }
  }
  if (convert_to_utf8 &&
      !g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) {
    // Chromium keeps the escaped text when the result is not valid UTF-8.
    return text;
  }
  return out;
}
