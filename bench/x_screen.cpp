/*
 * Turns rectangle arguments into screen areas, times a key press by comparing an area's pixels,
 * and condenses such times into percentiles.
 */
#include "x_screen.h"

#include <cstdio>

namespace lexmira_bench {

Rect ParseRect(const char* text) {
  Rect r;
  if (std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
    Fail(std::string("bad rectangle: ") + text);
  return r;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // For 10, 20, 30, 40 and p = 90 the rank is 2.7, giving 30 + 10 * 0.7 = 37.
  const double rank = p / 100.0 * static_cast<double>(values.size() - 1);
  const auto lo = static_cast<std::size_t>(rank);
  const std::size_t hi = std::min(lo + 1, values.size() - 1);
  return values[lo] + (values[hi] - values[lo]) * (rank - static_cast<double>(lo));
}

std::optional<double> TimeKey(XScreen& screen, KeySym sym, const Rect& article, int timeout_ms) {
  // Taken before the clock starts, so this capture is not timed.
  const std::vector<std::uint32_t> before = screen.Pixels(article);
  const Clock::time_point start = Clock::now();
  screen.Key(sym);
  const Clock::time_point deadline = start + std::chrono::milliseconds(timeout_ms);
  while (screen.WaitForDamage(article, deadline)) {
    // Damage may repaint identical pixels; then the wait goes on.
    if (screen.Pixels(article) != before) return Ms(Clock::now() - start);
  }
  return std::nullopt;
}

}  // namespace lexmira_bench
