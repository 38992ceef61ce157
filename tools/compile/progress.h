// A progress line on a terminal, for work that takes more than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace lexmira {

// Standard error is a terminal (and not a file or a pipe a script reads).
bool StandardErrorIsTerminal();

class ProgressLine {
 public:
  // Shows nothing when disabled, and nothing before the work has run a second.
  ProgressLine(std::ostream& out, bool enabled);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Clear(); }

  // "reading": done and total are bytes of the source; otherwise articles.
  void Update(std::string_view phase, std::uint64_t done, std::uint64_t total);
  // Removes the line, so that what follows starts on a clean one.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool enabled_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::size_t width_ = 0;  // of the line shown, 0 when none is
};

}  // namespace lexmira
