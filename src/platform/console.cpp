/*
 * Gives a command-line tool its arguments as UTF-8 and puts its standard streams in binary mode;
 * outside Windows the arguments pass through unchanged and the streams are left alone.
 */
#include "platform/console.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/unicode.h"
#endif

namespace lexmira {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      const std::wstring arg(wide[i]);
      args.push_back(Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    LocalFree(wide);
    return args;
  }
#endif
  // Also reached on Windows when the wide command line cannot be split.
  return std::vector<std::string>(argv, argv + argc);
}

Utf8Argv::Utf8Argv(int argc, char** argv) : args_(Utf8Arguments(argc, argv)) {
  // The pointers stay valid because args_ is already complete here and the object cannot be
  // copied.
  for (std::string& arg : args_) pointers_.push_back(arg.data());
  pointers_.push_back(nullptr);
}

void UseBinaryStandardStreams() {
#ifdef _WIN32
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
#endif
}

}  // namespace lexmira
