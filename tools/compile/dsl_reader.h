// DSL dictionaries: UTF-16 (either byte order) or UTF-8 text, plain or gzip/dictzip
// compressed; '#' header lines, then cards of one or more headword lines and a body indented by
// TAB or space, its markup in square-bracket tags.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/byte_stream.h"
#include "tools/compile/import_types.h"

namespace lexmira {

// Throws ECompileError "NAME:LINE: ..." for text that is not DSL or is damaged: no header, a
// body line before any headword, an unclosed or stray tag, invalid encoding.
void ReadDsl(ByteStream& in, EntrySink& sink, ImportStats& stats);

void ReadDslFile(const std::filesystem::path& path, EntrySink& sink, ImportStats& stats);

// From bytes (plain, gzip or dictzip).
std::vector<ImportedEntry> ReadDslBytes(std::string_view bytes, ImportStats* stats = nullptr);

}  // namespace lexmira
