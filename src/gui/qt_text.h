// Text at the Qt edge: the core's UTF-16 strings and QString hold the same code units.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lexmira {

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

// The most code units a row of the word list or the drop-down draws: far more than a row's width
// can show, and few enough that laying out a row costs next to nothing however long its text.
inline constexpr qsizetype kMaxDrawnUnits = 512;

// The part of a row's text that is drawn: the first kMaxDrawnUnits code units, one fewer when
// the cut would split a surrogate pair.
inline QString DrawnText(const QString& text) {
  if (text.size() <= kMaxDrawnUnits) return text;
  qsizetype units = kMaxDrawnUnits;
  if (text.at(units - 1).isHighSurrogate()) --units;
  return text.left(units);
}

}  // namespace lexmira
