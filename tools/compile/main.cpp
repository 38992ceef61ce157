// lexmira-compile: turns a dictionary source into the viewer's data files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "store/dictionary.h"
#include "tools/compile/compiler.h"
#include "tools/compile/importer.h"
#include "tools/compile/output.h"
#include "tools/compile/progress.h"

namespace {

// Printed on standard output with status 0 for --help, and on standard error with status 2 after a
// mistake. The defaults and statuses it promises are set in main and Import below, so a change
// there needs one here.
constexpr std::string_view kUsage =
    "usage: lexmira-compile [--format own|dsl|stardict|dictd] [--encoding utf16|utf8|ansi]\n"
    "                       [--ranges|--group-ranges|--no-ranges] [--read-only] SOURCE DICDIR\n"
    "\n"
    "Compiles the dictionary SOURCE into DICDIR/NAME.ogl, DICDIR/NAME.uvs and, with ranges,\n"
    "DICDIR/NAME.dvc; NAME is DICDIR's last component.\n"
    "\n"
    "  --format F      the source's format, by default taken from its name:\n"
    "                  dsl       a DSL dictionary, NAME.dsl or NAME.dsl.dz\n"
    "                  stardict  a StarDict dictionary, NAME.ifo with NAME.idx, NAME.dict or\n"
    "                            NAME.dict.dz, and NAME.syn beside it\n"
    "                  dictd     a dictd dictionary, NAME.index with NAME.dict or NAME.dict.dz\n"
    "                  own       anything else: UTF-8 lines HEADWORD<TAB>ARTICLE\n"
    "  --encoding E    index encoding: utf16 (default, with mark), utf8 (with mark),\n"
    "                  ansi (Windows-1251, no mark)\n"
    "  --ranges        write the letter-range table; each letter's headwords must be\n"
    "                  contiguous in the source (imports are always sorted so)\n"
    "  --group-ranges  group the entries by range letter first (stable), then write it\n"
    "  --no-ranges     no letter-range table: the viewer lists every headword (the default\n"
    "                  for the own format; imports have ranges unless this is given)\n"
    "  --read-only     make the written files read-only\n"
    "  --help          show this text\n"
    "\n"
    "An import prints a summary on standard output. Exit status: 0 on success, 1 for a source\n"
    "that is refused (nothing is then written), 2 for a usage mistake.\n";

// Returns the status so that a caller can report and leave in one statement; 2 keeps a
// command-line mistake apart from 1, a run that failed.
int UsageError(const std::string& message) {
  std::cerr << "error: " << message << "\n\n" << kUsage;
  return 2;
}

// Runs an import and turns its outcome into an exit status. Only the summary goes to standard
// output; progress, warnings and errors go to standard error, so redirected output holds the
// summary alone.
int Import(lexmira::SourceFormat format, const std::string& source,
           const std::filesystem::path& dic_dir, const lexmira::ImportOptions& options) {
  // Declared outside the try block so that the handlers can still clear it.
  lexmira::ProgressLine progress(std::cerr, lexmira::StandardErrorIsTerminal());
  try {
    const lexmira::ImportResult result = lexmira::ImportDictionary(
        format, source, dic_dir, options,
        [&](std::string_view phase, std::uint64_t done, std::uint64_t total) {
          progress.Update(phase, done, total);
        });
    // The progress line shares standard error with the warnings, so it is cleared before they are
    // printed; both handlers do the same before their message.
    progress.Clear();
    for (const std::string& warning : result.warnings) std::cerr << "warning: " << warning << '\n';
    std::cout << lexmira::SummaryLine(source, result.stats) << '\n';
  } catch (const lexmira::Exception& error) {
    progress.Clear();
    std::cerr << "error: " << error.Message() << '\n';
    return 1;
  } catch (const std::exception& error) {
    progress.Clear();
    std::cerr << "error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

// Parses the options in one pass, checks the two operands, then takes one of two routes: Import
// for dsl, stardict and dictd, or Compile and WriteDictionary for the own format. A repeated
// option keeps its last value, so --encoding utf8 --encoding ansi gives ansi.
int main(int argc, char** argv) {
  // Comes before any output, since --help and the usage errors print from inside the option loop.
  lexmira::UseBinaryStandardStreams();
  // From here on argc and argv come from utf8, which stays in scope until main returns.
  lexmira::Utf8Argv utf8(argc, argv);
  argc = utf8.Argc();
  argv = utf8.Argv();

  lexmira::CompileOptions options;
  // Stays empty without --format; the source's name then decides after the loop.
  std::optional<lexmira::SourceFormat> format;
  // Tells an absent range option from --no-ranges: an import has ranges in the first case and none
  // in the second.
  bool ranges_given = false;
  bool read_only = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Acts as soon as it is met: later arguments are not looked at, but a mistake before it has
    // already returned 2.
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
      std::string_view value;
      if (arg == "--encoding") {
        // The increment also makes the loop skip the value. The next argument is taken as it
        // stands, so --encoding --help reports an unknown encoding "--help".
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
    } else if (arg == "--format" || arg.starts_with("--format=")) {
      std::string_view value;
      if (arg == "--format") {
        if (++i == argc) return UsageError("--format needs a value");
        value = argv[i];
      } else {
        value = arg.substr(std::string_view("--format=").size());
      }
      if (value == "own") {
        format = lexmira::SourceFormat::kOwn;
      } else if (value == "dsl") {
        format = lexmira::SourceFormat::kDsl;
      } else if (value == "stardict") {
        format = lexmira::SourceFormat::kStarDict;
      } else if (value == "dictd") {
        format = lexmira::SourceFormat::kDictd;
      } else {
        return UsageError("unknown format \"" + std::string(value) + "\"");
      }
    } else if (arg == "--ranges") {
      options.ranges = lexmira::RangeMode::kRanges;
      ranges_given = true;
    } else if (arg == "--group-ranges") {
      options.ranges = lexmira::RangeMode::kGroupRanges;
      ranges_given = true;
    } else if (arg == "--no-ranges") {
      options.ranges = lexmira::RangeMode::kNone;
      ranges_given = true;
    } else if (arg == "--read-only") {
      read_only = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      // A lone "-" counts as an operand. "--" is refused like other unknown options, so a source
      // called -words has to be given as ./-words.
      return UsageError("unknown option \"" + std::string(arg) + "\"");
    } else {
      operands.emplace_back(arg);
    }
  }
  // Checked after the loop, so options may stand before, between or after the operands.
  if (operands.size() != 2) return UsageError("expected SOURCE and DICDIR");
  const std::string& source = operands[0];
  const std::filesystem::path dic_dir = lexmira::Utf8Path(operands[1]);
  // This name becomes the stem of the data files; an empty one would leave them with extensions
  // alone.
  if (lexmira::DataFolderName(dic_dir).empty()) {
    return UsageError("DICDIR must end in the dictionary's base name");
  }

  // An explicit --format wins over the name: with --format own, words.dsl goes to Compile.
  if (!format) format = lexmira::FormatFromName(source);
  if (*format != lexmira::SourceFormat::kOwn) {
    // Imports are sorted anyway, so --ranges and --group-ranges mean the same here, and only
    // --no-ranges turns the table off.
    lexmira::ImportOptions import;
    import.encoding = options.encoding;
    import.ranges = !ranges_given || options.ranges != lexmira::RangeMode::kNone;
    import.read_only = read_only;
    return Import(*format, source, dic_dir, import);
  }

  try {
    // The source is compiled in memory before WriteDictionary touches DICDIR, so a source that
    // Compile refuses by throwing leaves the folder as it was.
    const lexmira::CompiledDictionary dictionary =
        lexmira::Compile(lexmira::ReadFileBytes(lexmira::Utf8Path(source)), source, options);
    // Warnings do not affect the exit status. They are printed before the write, so they appear
    // even if it fails.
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
