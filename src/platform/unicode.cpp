/*
 * Converts text between UTF-16 and UTF-8, Windows-1251 or the ANSI code page, and maps or ignores
 * case one code unit at a time. Both UTF-8 readers walk the bytes through one strict sequence
 * decoder, so the validity test fails just where the conversion would write U+FFFD. Case mapping
 * handles ASCII and the basic Cyrillic letters by arithmetic and searches sorted pair tables for
 * the rest. Outside Windows the ANSI functions forward to the Windows-1251 ones, which use one
 * table in both directions. No state is kept between calls.
 */
#include "platform/unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/case_tables.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lexmira {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Binary search, so the pairs must be sorted by their from field. A unit without a pair comes back
// unchanged.
char16_t MapCase(char16_t c, const detail::CasePair* pairs, std::size_t count) {
  const detail::CasePair* end = pairs + count;
  const detail::CasePair* it = std::lower_bound(
      pairs, end, c, [](const detail::CasePair& p, char16_t v) { return p.from < v; });
  return (it != end && it->from == c) ? it->to : c;
}

// Expects a code point up to 0x10FFFF and does not test for surrogates; the caller replaces lone
// ones first. The lead byte's high bits give the length and each later byte carries six bits:
// U+2030 becomes E2 80 B0.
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

// Windows-1251, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

}  // namespace

namespace {

// Decodes the sequence at s[i]; advances i past it, or past the bytes that are invalid, and
// returns false for those. Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t& i, char32_t& cp) {
  const unsigned char b = s[i];
  if (b < 0x80) {
    cp = b;
    ++i;
    return true;
  }
  std::size_t extra = 0;
  // The smallest code point that needs this length; a lower result is an overlong form. C0 AF
  // yields 0x2F, below 0x80, and is refused.
  char32_t min = 0;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, cp = b & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte or one from 0xF8 up starts no sequence. Stepping over it keeps the
    // callers' loops moving.
    ++i;
    return false;
  }
  // Stops at the first byte that is no continuation and leaves it for the next call: in E2 41 only
  // E2 is dropped, and 41 still decodes as 'A'. j counts the lead byte too, so a complete sequence
  // ends with j == extra + 1.
  std::size_t j = 1;
  for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) {
    cp = (cp << 6) | (s[i + j] & 0x3F);
  }
  i += j;
  return j == extra + 1 && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for every input: a sequence never gives more units than it has bytes, four bytes giving
  // two units.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    // One U+FFFD stands for the whole sequence skipped, not for each byte: ED A0 80, an encoded
    // surrogate, gives a single one.
    if (!DecodeUtf8(s, text.size(), i, cp)) {
      out += kReplacement;
    } else if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600,
      // which gives D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) {
    if (!DecodeUtf8(s, text.size(), i, cp)) return false;
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The bounds test must precede the look at the next unit; a high surrogate at the very end
    // falls through to the replacement below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

char16_t UpperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // These small letters lie 0x20 above their capitals, as U+0430 does above U+0410. U+0451 is
  // outside the run and goes to the table.
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  return MapCase(c, detail::kUpperPairs, detail::kUpperPairCount);
}

char16_t LowerChar(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  return MapCase(c, detail::kLowerPairs, detail::kLowerPairCount);
}

// Each unit maps to exactly one unit, so the length stays and positions in the input hold in the
// result.
std::u16string UpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperChar(c);
  return out;
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = LowerChar(c);
  return out;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
#ifdef _WIN32
  // The user's locale decides there, as the platform's caseless comparison does.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                        reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                        reinterpret_cast<const wchar_t*>(b.data()),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
#else
  // The mapping is one unit to one, so texts of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Units differ only if they differ as they stand, in upper case and in lower case; two letters
    // that meet in just one mapping count as equal.
    if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i]) && LowerChar(a[i]) != LowerChar(b[i]))
      return false;
  }
  return true;
#endif
}

std::u16string Trim(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] <= 0x20) ++begin;
  while (end > begin && text[end - 1] <= 0x20) --end;
  // When everything was trimmed, begin has met end and the result is empty.
  return std::u16string(text.substr(begin, end - begin));
}

std::u16string DecodeWindows1251(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    // The table starts at byte 0x80, hence the subtraction: 0xC0 reads entry 0x40, U+0410.
    out[i] = b < 0x80 ? static_cast<char16_t>(b) : kCp1251High[b - 0x80];
  }
  return out;
}

std::string EncodeWindows1251(std::u16string_view text, bool* lossy) {
  // Cleared first, so the flag speaks of this call alone; a null pointer means the caller does not
  // ask.
  if (lossy) *lossy = false;
  // Prefilled with '?', so a character the table lacks just keeps its place. A surrogate pair,
  // being two units, leaves two of them.
  std::string out(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out[i] = static_cast<char>(c);
      continue;
    }
    // The position found plus 0x80 is the byte: U+2030 is entry 9 and encodes as 0x89.
    auto it = std::find(kCp1251High.begin(), kCp1251High.end(), c);
    if (it != kCp1251High.end()) {
      out[i] = static_cast<char>(0x80 + (it - kCp1251High.begin()));
    } else if (lossy) {
      *lossy = true;
    }
  }
  return out;
}

#ifdef _WIN32
std::u16string DecodeAnsi(std::string_view bytes) {
  // The system call treats a zero length as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  // Called without a buffer it only measures; the second call fills exactly that many units. As
  // the length is passed explicitly, no terminator is counted or written.
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string EncodeAnsi(std::u16string_view text, bool* lossy) {
  if (lossy) *lossy = false;
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(text.data());
  // Without the flag the system writes a look-alike ('a' for 'à') where the code page lacks a
  // character, and does not count it as missing.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  // Set by the second, converting call when at least one character had to become the default one.
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(CP_ACP, flags, w, static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, w, static_cast<int>(text.size()), out.data(), n, nullptr,
                      &used_default);
  if (lossy) *lossy = used_default != FALSE;
  return out;
}
#else
std::u16string DecodeAnsi(std::string_view bytes) { return DecodeWindows1251(bytes); }

std::string EncodeAnsi(std::u16string_view text, bool* lossy) {
  return EncodeWindows1251(text, lossy);
}
#endif

}  // namespace lexmira
