// Running the command-line tools in the current working folder, for the tools' tests.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/text_file.h"
#include "support/dictionary_fixture.h"

namespace lexmira::testing {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun Tool(const char* exe, const std::string& arguments, const std::string& input = "") {
  WriteFile("stdin.txt", input);
  const std::string command =
      std::string("'") + exe + "' " + arguments + " <stdin.txt >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes("stdout.txt"),
          ReadFileBytes("stderr.txt")};
}
inline ToolRun Compile(const std::string& arguments) {
  return Tool(LEXMIRA_COMPILE_EXE, arguments);
}
inline ToolRun Lookup(const std::string& arguments, const std::string& input = "") {
  return Tool(LEXMIRA_LOOKUP_EXE, arguments, input);
}

}  // namespace lexmira::testing
