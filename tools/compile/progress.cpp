/*
 * Draws one progress line that keeps overwriting itself on a stream. Update formats the text once
 * both time checks pass and remembers its length in width_; Clear blanks that many characters, and
 * the destructor calls it too. The terminal test stands apart, and the caller decides what to pass
 * as enabled.
 */
#include "tools/compile/progress.h"

#include <cstdio>
#include <ostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lexmira {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

ProgressLine::ProgressLine(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}

void ProgressLine::Update(std::string_view phase, std::uint64_t done, std::uint64_t total) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) {
    return;
  }
  last_ = now;
  char text[160];
  const int percent =
      total ? static_cast<int>(100 * static_cast<double>(done) / static_cast<double>(total)) : 0;
  if (phase == "reading") {
    std::snprintf(text, sizeof text, "lexmira-compile: reading, %d%% (%.1f of %.1f MB)", percent,
                  static_cast<double>(done) / 1e6, static_cast<double>(total) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "lexmira-compile: %.*s, %d%% (%llu of %llu articles)",
                  static_cast<int>(phase.size()), phase.data(), percent,
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  }
  std::string line = text;
  const std::size_t width = line.size();
  // A carriage return does not erase, so a shorter text is padded over the old one: after 60
  // characters, one of 55 gets 5 spaces. width_ then keeps 55, because the rest is already blank.
  if (width < width_) line.append(width_ - width, ' ');
  width_ = width;
  out_ << '\r' << line << std::flush;
}

void ProgressLine::Clear() {
  if (width_ == 0) return;
  out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace lexmira
