// UTF-16 text helpers with the platform's rules: simple case mapping one code unit at a time,
// caseless comparison, trimming, UTF-8, Windows-1251 and the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace lexmira {

std::u16string Utf8ToUtf16(std::string_view text);  // invalid bytes become U+FFFD
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);  // lone surrogates become U+FFFD

char16_t UpperChar(char16_t c);
char16_t LowerChar(char16_t c);
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);

// Equal ignoring case: same length, and each pair of code units equal after simple mapping
// (on Windows, the user's locale's caseless comparison).
bool SameText(std::u16string_view a, std::u16string_view b);

// Removes leading and trailing characters of code U+0020 or lower.
std::u16string Trim(std::u16string_view text);

// Windows-1251 on every system. The byte it leaves undefined (0x98) decodes to U+0098;
// characters it lacks encode as '?'.
std::u16string DecodeWindows1251(std::string_view bytes);
std::string EncodeWindows1251(std::u16string_view text, bool* lossy = nullptr);

// The ANSI code page: the system's on Windows, Windows-1251 elsewhere. Bytes it leaves undefined
// decode to the C1 code of the same value, as the Windows conversion does; characters it lacks
// encode as its default character ('?'), never as a look-alike.
std::u16string DecodeAnsi(std::string_view bytes);
std::string EncodeAnsi(std::u16string_view text, bool* lossy = nullptr);

}  // namespace lexmira
