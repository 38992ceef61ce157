#include "platform/text_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lexmira {

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b0 = static_cast<unsigned char>(bytes[2 * i]);
    auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = big_endian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
  }
  return out;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (const int error = ReadRegularFile(path, bytes); error != 0) {
    throw CannotOpenFileError(path, error);
  }
  return bytes;
}

std::u16string DecodeText(std::string_view bytes) {
  std::u16string text;
  if (StartsWith(bytes, "\xFF\xFE")) {
    text = DecodeUtf16(bytes.substr(2), false);
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    text = DecodeUtf16(bytes.substr(2), true);
  } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    text = Utf8ToUtf16(bytes.substr(3));
  } else {
    text = DecodeAnsi(bytes);
  }
  if (std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  ForEachLine(text, [&](std::size_t begin, std::size_t length) {
    lines.emplace_back(text.substr(begin, length));
  });
  return lines;
}

std::vector<std::u16string> LoadLines(const std::filesystem::path& path) {
  return SplitLines(DecodeText(ReadFileBytes(path)));
}

void SaveLinesAtomically(const std::filesystem::path& path,
                         const std::vector<std::u16string>& lines) {
  // No lines, no bytes: an empty list gives an empty file.
  std::string bytes = lines.empty() ? "" : "\xEF\xBB\xBF";
  for (const auto& line : lines) {
    bytes += Utf16ToUtf8(line);
    bytes += "\r\n";
  }
  std::random_device random;
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(random() % 1000000);
#ifdef _WIN32
  FILE* file = _wfopen(temp.c_str(), L"wb");
  if (!file) throw CannotCreateFileError(path, errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = _commit(_fileno(file)) == 0 && ok;
  int error = errno;
  ok = std::fclose(file) == 0 && ok;
  if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    if (ok) error = EACCES;
    std::filesystem::remove(temp);
    throw CannotCreateFileError(path, error);
  }
#else
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw CannotCreateFileError(path, errno);
  int error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw CannotCreateFileError(path, error);
  }
#endif
}

}  // namespace lexmira
