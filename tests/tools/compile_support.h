// Helpers for the compiler's tests: sources written as lines, compiled output read back.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/temp_folder.h"
#include "tools/compile/compiler.h"

namespace lexmira::testing {

// Lines joined by LF, ending with one.
inline std::string Source(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

using test_files::WriteFile;

inline CompiledDictionary CompileSource(const std::string& source, CompileOptions options = {}) {
  return Compile(source, "src.txt", options);
}

}  // namespace lexmira::testing
