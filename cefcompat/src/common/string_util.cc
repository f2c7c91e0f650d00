// The C string functions: UTF-8, UTF-16 and wide (UTF-32) conversions.

#include <cstdlib>
#include <cstring>
#include <string>

#include "include/internal/cef_string_types.h"

namespace {

// Decodes one code point from UTF-8; invalid sequences give U+FFFD.
char32_t NextUtf8(const unsigned char*& p, const unsigned char* end) {
  // Reads a byte without looking at |end|, so callers make sure that p < end. At least one byte is
  // consumed in each call, which keeps their loops moving.
  unsigned char c = *p++;
  if (c < 0x80) {
    return c;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // The first byte tells how many continuation bytes follow and gives the top bits. |min| is the
  // smallest code point that needs this length. For E2 82 AC: extra = 2 and cp = 0x02, then 0x82,
  // then 0x20AC.
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    // A continuation byte with no first byte (0x80 to 0xBF), or 0xF8 and above: one U+FFFD for
    // this one byte.
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The byte that breaks the sequence is not consumed, so it is decoded by itself next: E2 41
    // gives U+FFFD and then "A".
    if (p >= end || (*p & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  // Rejects overlong forms (C0 80 gives 0, below 0x80), values past Unicode's end and encoded
  // surrogates (ED A0 80 gives 0xD800). The whole sequence has been consumed, so it becomes a
  // single U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0xFFFD;
  }
  return cp;
}

// Does no checking of its own: NextUtf8 and NextUtf16 have already replaced surrogates and values
// out of range, while wide input arrives as it is.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // A surrogate pair carries the 20 bits left after this subtraction. U+1F600 leaves 0xF600: the
    // upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Like NextUtf8, needs p < end and consumes at least one unit.
char32_t NextUtf16(const char16_t*& p, const char16_t* end) {
  char16_t c = *p++;
  if (c >= 0xD800 && c <= 0xDBFF) {
    // The second unit is consumed only when it completes the pair; otherwise the high surrogate
    // alone becomes U+FFFD and the next unit is decoded by itself.
    if (p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
      return cp;
    }
    return 0xFFFD;
  }
  // A low surrogate reached here has no high one before it.
  if (c >= 0xDC00 && c <= 0xDFFF) {
    return 0xFFFD;
  }
  return c;
}

// Stored as the dtor of strings made here with new[], so that a string is released the way it was
// allocated.
template <typename T>
void FreeChars(T* str) {
  delete[] str;
}

// |output| must be initialised, because its old dtor and pointer are read first. That old string
// is released before |src| is used, so |src| must not point into it when |output| owns it.
template <typename S, typename C>
int SetString(const C* src, size_t src_len, S* output, int copy) {
  if (output->dtor && output->str) {
    output->dtor(output->str);
  }
  output->str = nullptr;
  output->length = 0;
  output->dtor = nullptr;
  // Null or empty input leaves a null |str|, not a pointer to an empty string, and still counts as
  // success.
  if (!src || src_len == 0) {
    return 1;
  }
  // The copy gets a terminating zero that |length| does not count; |src| itself needs none.
  if (copy) {
    C* buf = new C[src_len + 1];
    std::memcpy(buf, src, src_len * sizeof(C));
    buf[src_len] = 0;
    output->str = buf;
    output->dtor = FreeChars<C>;
  } else {
    // Borrowed characters: the dtor stays null, so clearing |output| later only forgets the
    // pointer. The caller keeps them alive, and no terminator is added.
    output->str = const_cast<C*>(src);
  }
  output->length = src_len;
  return 1;
}

// A borrowed string has no dtor and is only forgotten. Resetting all three fields makes a second
// clear do nothing.
template <typename S>
void ClearString(S* str) {
  if (str->dtor && str->str) {
    str->dtor(str->str);
  }
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

// Compares code units, not characters or locale order. In UTF-16, U+1F600 (first unit 0xD83D)
// therefore sorts before U+FF21.
template <typename S>
int CompareString(const S* a, const S* b) {
  size_t n = a->length < b->length ? a->length : b->length;
  for (size_t i = 0; i < n; ++i) {
    if (a->str[i] != b->str[i]) {
      return a->str[i] < b->str[i] ? -1 : 1;
    }
  }
  // The common part is equal, so the shorter string sorts first: "ab" before "abc". An empty
  // string's null |str| is never read, as |n| is 0.
  if (a->length == b->length) {
    return 0;
  }
  return a->length < b->length ? -1 : 1;
}

// One code point from each kind of input; wide text holds code points.
char32_t Next(const char*& p, const char* end) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  char32_t cp = NextUtf8(u, reinterpret_cast<const unsigned char*>(end));
  // |u| is a separate pointer, so its progress has to be written back or Convert would never reach
  // its end.
  p = reinterpret_cast<const char*>(u);
  return cp;
}
char32_t Next(const char16_t*& p, const char16_t* end) {
  return NextUtf16(p, end);
}
char32_t Next(const wchar_t*& p, const wchar_t*) {
  return static_cast<char32_t>(*p++);
}

// These overloads, with those of Next, let Convert pick the encodings at compile time from its
// string types.
void Append(std::string& out, char32_t cp) {
  AppendUtf8(out, cp);
}
void Append(std::u16string& out, char32_t cp) {
  AppendUtf16(out, cp);
}
void Append(std::wstring& out, char32_t cp) {
  out += static_cast<wchar_t>(cp);
}

// Converts |src| into |output|'s encoding. With |kReportInvalid|, returns 0
// when some input was not valid (it became U+FFFD), as CEF does between
// UTF-8 and UTF-16.
template <typename Out, bool kReportInvalid, typename C, typename S>
int Convert(const C* src, size_t src_len, S* output) {
  Out out;
  // Only a first guess; the string grows when characters need more units than the source had.
  out.reserve(src_len);
  const C* end = src + src_len;
  bool ok = true;
  while (src < end) {
    char32_t cp = Next(src, end);
    // The decoders signal an error only through U+FFFD, so a U+FFFD really present in the input
    // counts as invalid too.
    ok = ok && cp != 0xFFFD;
    Append(out, cp);
  }
  // Copies, because |out| ends with this function. |output| is touched only here, after |src| has
  // been read to the end.
  SetString(out.data(), out.size(), output, 1);
  return ok || !kReportInvalid ? 1 : 0;
}

// Gives |buf| (|length| units, NUL-terminated, from new[]) to |output|.
template <typename S, typename C>
void Adopt(C* buf, size_t length, S* output) {
  ClearString(output);
  // Keeps SetString's rule that an empty string has a null |str|; the buffer, which holds just the
  // terminator, is freed here.
  if (length == 0) {
    delete[] buf;
    return;
  }
  output->str = buf;
  output->length = length;
  output->dtor = FreeChars<C>;
}

// The conversions between UTF-8 and UTF-16 carry every page message, so
// they write straight into the output's one buffer, and runs of ASCII
// take a short loop. The result is the same as Convert's, including the
// return value: 0 when some code point came out as U+FFFD.
int Utf8ToUtf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  // Never more UTF-16 units than UTF-8 bytes.
  char16_t* buf = new char16_t[src_len + 1];
  // The size holds for bad input too: each U+FFFD takes one unit and uses up at least one byte,
  // and a four-byte sequence gives two units.
  char16_t* out = buf;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  const unsigned char* end = p + src_len;
  bool ok = true;
  while (p < end) {
    if (*p < 0x80) {
      *out++ = *p++;
      continue;
    }
    char32_t cp = NextUtf8(p, end);
    ok = ok && cp != 0xFFFD;
    if (cp < 0x10000) {
      *out++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  *out = 0;
  // The length is what was written, which can be well below the size allocated. The old content of
  // |output| is released only now, after |src| has been read.
  Adopt(buf, static_cast<size_t>(out - buf), output);
  return ok ? 1 : 0;
}

int Utf16ToUtf8(const char16_t* src,
                size_t src_len,
                cef_string_utf8_t* output) {
  const char16_t* end = src + src_len;
  // Counted first: up to three bytes a unit would overshoot ASCII threefold.
  size_t size = 0;
  // Gives an upper bound, not the exact size. A pair counts as 6 but writes 4; a lone surrogate
  // counts as 3, just what U+FFFD takes.
  for (const char16_t* p = src; p < end; ++p) {
    if (*p < 0x80) {
      size += 1;
    } else if (*p < 0x800) {
      size += 2;
    } else {
      size += 3;  // a surrogate pair: 4 bytes for two units
    }
  }
  char* buf = new char[size + 1];
  char* out = buf;
  bool ok = true;
  const char16_t* p = src;
  while (p < end) {
    if (*p < 0x80) {
      *out++ = static_cast<char>(*p++);
      continue;
    }
    char32_t cp = NextUtf16(p, end);
    ok = ok && cp != 0xFFFD;
    // No one-byte case is needed: ASCII was handled above, and NextUtf16 does not turn other units
    // into ASCII.
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  *out = 0;
  Adopt(buf, static_cast<size_t>(out - buf), output);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" {

int cef_string_wide_set(const wchar_t* src,
                        size_t src_len,
                        cef_string_wide_t* output,
                        int copy) {
  return SetString(src, src_len, output, copy);
}
int cef_string_utf8_set(const char* src,
                        size_t src_len,
                        cef_string_utf8_t* output,
                        int copy) {
  return SetString(src, src_len, output, copy);
}
int cef_string_utf16_set(const char16_t* src,
                         size_t src_len,
                         cef_string_utf16_t* output,
                         int copy) {
  return SetString(src, src_len, output, copy);
}

void cef_string_wide_clear(cef_string_wide_t* str) {
  ClearString(str);
}
void cef_string_utf8_clear(cef_string_utf8_t* str) {
  ClearString(str);
}
void cef_string_utf16_clear(cef_string_utf16_t* str) {
  ClearString(str);
}

int cef_string_wide_cmp(const cef_string_wide_t* a,
                        const cef_string_wide_t* b) {
  return CompareString(a, b);
}
int cef_string_utf8_cmp(const cef_string_utf8_t* a,
                        const cef_string_utf8_t* b) {
  return CompareString(a, b);
}
int cef_string_utf16_cmp(const cef_string_utf16_t* a,
                         const cef_string_utf16_t* b) {
  return CompareString(a, b);
}

// A return of 0 does not mean that |output| is unset: it holds the converted text with U+FFFD in
// place of the bad parts. The same goes for cef_string_utf16_to_utf8.
int cef_string_utf8_to_utf16(const char* src,
                             size_t src_len,
                             cef_string_utf16_t* output) {
  return Utf8ToUtf16(src, src_len, output);
}

int cef_string_utf16_to_utf8(const char16_t* src,
                             size_t src_len,
                             cef_string_utf8_t* output) {
  return Utf16ToUtf8(src, src_len, output);
}

// The conversions to and from wide text pass false for |kReportInvalid|, so they return 1 even
// when something was replaced.
int cef_string_wide_to_utf8(const wchar_t* src,
                            size_t src_len,
                            cef_string_utf8_t* output) {
  return Convert<std::string, false>(src, src_len, output);
}

int cef_string_utf8_to_wide(const char* src,
                            size_t src_len,
                            cef_string_wide_t* output) {
  return Convert<std::wstring, false>(src, src_len, output);
}

int cef_string_wide_to_utf16(const wchar_t* src,
                             size_t src_len,
                             cef_string_utf16_t* output) {
  return Convert<std::u16string, false>(src, src_len, output);
}

int cef_string_utf16_to_wide(const char16_t* src,
                             size_t src_len,
                             cef_string_wide_t* output) {
  return Convert<std::wstring, false>(src, src_len, output);
}

// Widens each char to one unit without decoding, so the input has to be plain ASCII; UTF-8 text
// belongs in cef_string_utf8_to_wide.
int cef_string_ascii_to_wide(const char* src,
                             size_t src_len,
                             cef_string_wide_t* output) {
  std::wstring out(src, src + src_len);
  cef_string_wide_set(out.data(), out.size(), output, 1);
  return 1;
}

int cef_string_ascii_to_utf16(const char* src,
                              size_t src_len,
                              cef_string_utf16_t* output) {
  std::u16string out(src, src + src_len);
  cef_string_utf16_set(out.data(), out.size(), output, 1);
  return 1;
}

// Zeroed memory is a valid empty string, ready for the set and clear functions. The result is null
// when the allocation fails.
cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc(void) {
  return static_cast<cef_string_userfree_utf16_t>(
      std::calloc(1, sizeof(cef_string_utf16_t)));
}

void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t str) {
  if (str) {
    // The characters go first, through their own dtor; the structure came from calloc and so goes
    // back through free.
    cef_string_utf16_clear(str);
    std::free(str);
  }
}

}  // extern "C"
