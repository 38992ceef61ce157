// StarDict dictionaries: NAME.ifo (versions 2.4.2 and 3.0.0), the word list NAME.idx or
// NAME.idx.gz, the data NAME.dict or NAME.dict.dz, and the optional synonyms NAME.syn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/byte_stream.h"
#include "tools/compile/import_types.h"

namespace lexmira {

struct StarDictParts {
  std::string_view ifo;
  std::string ifo_name;
  std::string_view idx;  // uncompressed
  std::string idx_name;
  std::optional<std::string_view> syn;
  std::string syn_name;
};

// Throws ECompileError naming the file and the line, record or byte.
void ReadStarDict(const StarDictParts& parts, ByteStream& dict, EntrySink& sink,
                  ImportStats& stats);

// NAME.ifo with its companions beside it.
void ReadStarDictFile(const std::filesystem::path& ifo_path, EntrySink& sink, ImportStats& stats);

// From bytes (the data plain, gzip or dictzip).
std::vector<ImportedEntry> ReadStarDictBytes(std::string_view ifo, std::string_view idx,
                                             std::string_view dict,
                                             std::optional<std::string_view> syn = std::nullopt,
                                             ImportStats* stats = nullptr);

}  // namespace lexmira
