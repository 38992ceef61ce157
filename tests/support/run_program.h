// The tools' tests run the real programs: where the build put them, and running one with its
// standard streams in files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "platform/unicode.h"
#else
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace lexmira::test_files {

// A path the build gives a test (LEXMIRA_SOURCE_DIR, a program). In a Windows build it is
// relative to the test program's own folder: the build host's absolute paths mean nothing to
// Windows (under Wine the host's root is drive Z:, and the tests work on drive C:).
inline std::filesystem::path BuildPath(const char* path) {
#ifdef _WIN32
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(std::wstring(self, n)).parent_path() / path).lexically_normal();
#else
  return path;
#endif
}

#ifdef _WIN32
// One argument as CommandLineToArgvW and the C runtime split it again: quoted, with the
// backslashes before a quote doubled.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}
#endif

// Runs program with the UTF-8 arguments, standard input from the file in and output and error
// into the files out and err; the exit status, or -1 when the program did not run or end.
inline int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& in, const std::filesystem::path& out,
                      const std::filesystem::path& err) {
#ifdef _WIN32
  // No shell between: CreateProcessW takes the wide command line as it is.
  std::wstring command = QuotedArgument(program.native());
  for (const std::string& arg : args) {
    const std::u16string wide = Utf8ToUtf16(arg);
    command += L" " + QuotedArgument(std::wstring(wide.begin(), wide.end()));
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&](const std::filesystem::path& path, bool write) {
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(in, false);
  startup.hStdOutput = open(out, true);
  startup.hStdError = open(err, true);
  PROCESS_INFORMATION process{};
  // Under Wine a process start can fail now and then while many tests start theirs at once:
  // a start that fails is tried again, and a last failure says why.
  bool started = false;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process) != 0;
    if (!started) start_error = GetLastError();
  }
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!started) {
    std::fprintf(stderr, "RunProgram: %ls did not start (error %lu)\n", program.c_str(),
                 static_cast<unsigned long>(start_error));
    return -1;
  }
  DWORD status = static_cast<DWORD>(-1);
  WaitForSingleObject(process.hProcess, INFINITE);
  if (!GetExitCodeProcess(process.hProcess, &status)) {
    std::fprintf(stderr, "RunProgram: no exit code (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
#else
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::string command = quoted(program.string());
  for (const std::string& arg : args) command += " " + quoted(arg);
  command +=
      " <" + quoted(in.string()) + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

}  // namespace lexmira::test_files
