// Writing a compiled dictionary into its folder DICDIR/NAME.{ogl,uvs,dvc}, NAME being
// DataFolderName(DICDIR).
#pragma once

#include <filesystem>

#include "tools/compile/compiler.h"

namespace lexmira {

// Creates the folder; each file is written beside its final name and renamed over it, so an
// earlier set (even a read-only one) is replaced whole. Without ranges an old .dvc is removed,
// since its mere presence switches the viewer to window mode. Throws EFCreateError.
void WriteDictionary(const CompiledDictionary& dictionary, const std::filesystem::path& dic_dir,
                     bool read_only = false);

}  // namespace lexmira
