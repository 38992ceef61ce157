// XDXF article markup (StarDict's 'x' fields) into HTML.
#pragma once

#include <string>
#include <string_view>

#include "tools/compile/import_types.h"

namespace lexmira {

// The basic XDXF elements become HTML (<k> bold, <c> colour, <kref> underlined, <ex> grey,
// <abr> green italic, <tr> in brackets, the font tags as they are); resource references are
// dropped and counted as media, other elements dropped (their text kept) and counted. Line
// breaks become <br>. Text that is not well-formed stays visible as text; every element
// opened is closed.
std::u16string XdxfToHtml(std::u16string_view xdxf, ImportStats& stats);

}  // namespace lexmira
