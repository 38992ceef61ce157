// Running the command-line tools in the current working folder, for the tools' tests.
#pragma once

#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/dictionary_fixture.h"
#include "support/run_program.h"

namespace lexmira::testing {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The words of a command line: blanks separate them, single quotes keep blanks in one.
inline std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> args;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) args.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(word);
  return args;
}

inline ToolRun Tool(const char* exe, const std::string& arguments, const std::string& input = "") {
  WriteFile("stdin.txt", input);
  const int status = test_files::RunProgram(test_files::BuildPath(exe), SplitArguments(arguments),
                                            "stdin.txt", "stdout.txt", "stderr.txt");
  return {status, ReadFileBytes("stdout.txt"), ReadFileBytes("stderr.txt")};
}
inline ToolRun Compile(const std::string& arguments) {
  return Tool(LEXMIRA_COMPILE_EXE, arguments);
}
inline ToolRun Lookup(const std::string& arguments, const std::string& input = "") {
  return Tool(LEXMIRA_LOOKUP_EXE, arguments, input);
}

}  // namespace lexmira::testing
