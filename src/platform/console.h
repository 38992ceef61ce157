// What a command-line tool takes from its process: the arguments as UTF-8 and byte-exact
// standard streams, the same on every system.
#pragma once

#include <string>
#include <vector>

namespace lexmira {

// argv as UTF-8 strings, argv[0] included. On Windows they come from the wide command line:
// argv itself holds them in the ANSI code page, which lacks most characters of a name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Utf8Arguments as an argv, for a main that walks argv itself.
class Utf8Argv {
 public:
  Utf8Argv(int argc, char** argv);
  Utf8Argv(const Utf8Argv&) = delete;
  Utf8Argv& operator=(const Utf8Argv&) = delete;
  int Argc() const { return static_cast<int>(args_.size()); }
  char** Argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;  // into args_, ended by a null pointer
};

// Standard input, output and error in binary mode: on Windows text mode would write CR LF for
// LF and end the input at a Ctrl+Z byte. Nothing to do elsewhere.
void UseBinaryStandardStreams();

}  // namespace lexmira
