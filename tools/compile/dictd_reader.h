// dictd dictionaries: NAME.index, one line per entry (HEADWORD, TAB, OFFSET, TAB, LENGTH, and
// an optional TAB and original headword; OFFSET and LENGTH in base 64 into the uncompressed
// data), and the data in NAME.dict or NAME.dict.dz, plain UTF-8 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/byte_stream.h"
#include "tools/compile/import_types.h"

namespace lexmira {

// The 00-database-* entries are skipped, the short name kept as the title. An entry's first
// line, when it repeats the headword, is taken as its spelling and left out of the body.
// Throws ECompileError naming the file and the index line or data byte.
void ReadDictd(std::string_view index, const std::string& index_name, ByteStream& data,
               EntrySink& sink, ImportStats& stats);

// NAME.index with NAME.dict or NAME.dict.dz beside it.
void ReadDictdFile(const std::filesystem::path& index_path, EntrySink& sink, ImportStats& stats);

// From bytes (the data plain, gzip or dictzip).
std::vector<ImportedEntry> ReadDictdBytes(std::string_view index, std::string_view data,
                                          ImportStats* stats = nullptr);

}  // namespace lexmira
