// lexmira-compile: turns a dictionary source into the viewer's data files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "store/dictionary.h"
#include "tools/compile/compiler.h"
#include "tools/compile/output.h"

namespace {

constexpr std::string_view kUsage =
    "usage: lexmira-compile [--encoding utf16|utf8|ansi] [--ranges|--group-ranges|--no-ranges]\n"
    "                       [--read-only] SOURCE DICDIR\n"
    "\n"
    "Compiles the dictionary SOURCE (UTF-8 lines HEADWORD<TAB>ARTICLE) into DICDIR/NAME.ogl,\n"
    "DICDIR/NAME.uvs and, with ranges, DICDIR/NAME.dvc; NAME is DICDIR's last component.\n"
    "\n"
    "  --encoding E    index encoding: utf16 (default, with mark), utf8 (with mark),\n"
    "                  ansi (Windows-1251, no mark)\n"
    "  --ranges        write the letter-range table; each letter's headwords must be\n"
    "                  contiguous in the source\n"
    "  --group-ranges  group the entries by range letter first (stable), then write it\n"
    "  --no-ranges     no letter-range table: the viewer lists every headword (default)\n"
    "  --read-only     make the written files read-only\n"
    "  --help          show this text\n";

int UsageError(const std::string& message) {
  std::cerr << "error: " << message << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lexmira::UseBinaryStandardStreams();
  lexmira::Utf8Argv utf8(argc, argv);
  argc = utf8.Argc();
  argv = utf8.Argv();

  lexmira::CompileOptions options;
  bool read_only = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
      std::string_view value;
      if (arg == "--encoding") {
        if (++i == argc) return UsageError("--encoding needs a value");
        value = argv[i];
      } else {
        value = arg.substr(std::string_view("--encoding=").size());
      }
      if (value == "utf16") {
        options.encoding = lexmira::IndexEncoding::kUtf16;
      } else if (value == "utf8") {
        options.encoding = lexmira::IndexEncoding::kUtf8;
      } else if (value == "ansi") {
        options.encoding = lexmira::IndexEncoding::kAnsi;
      } else {
        return UsageError("unknown encoding \"" + std::string(value) + "\"");
      }
    } else if (arg == "--ranges") {
      options.ranges = lexmira::RangeMode::kRanges;
    } else if (arg == "--group-ranges") {
      options.ranges = lexmira::RangeMode::kGroupRanges;
    } else if (arg == "--no-ranges") {
      options.ranges = lexmira::RangeMode::kNone;
    } else if (arg == "--read-only") {
      read_only = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return UsageError("unknown option \"" + std::string(arg) + "\"");
    } else {
      operands.emplace_back(arg);
    }
  }
  if (operands.size() != 2) return UsageError("expected SOURCE and DICDIR");
  const std::string& source = operands[0];
  const std::filesystem::path dic_dir = lexmira::Utf8Path(operands[1]);
  if (lexmira::DataFolderName(dic_dir).empty()) {
    return UsageError("DICDIR must end in the dictionary's base name");
  }

  try {
    const lexmira::CompiledDictionary dictionary =
        lexmira::Compile(lexmira::ReadFileBytes(lexmira::Utf8Path(source)), source, options);
    for (const lexmira::Warning& warning : dictionary.warnings) {
      std::cerr << "warning: line " << warning.line << ": " << warning.text << '\n';
    }
    lexmira::WriteDictionary(dictionary, dic_dir, read_only);
  } catch (const lexmira::Exception& error) {
    std::cerr << "error: " << error.Message() << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
