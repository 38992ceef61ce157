// An article view that keeps nothing but a count, so that long runs hold no pages.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ports/page_view.h"

namespace lexmira::bench {

class NullView : public PageView {
 public:
  void ShowHtml(std::u16string_view html) override {
    benchmark::DoNotOptimize(html.data());
    ++pages;
  }
  std::u16string GetSelectedText() override { return {}; }
  void SetFocusToDoc() override {}

  long long pages = 0;
};

}  // namespace lexmira::bench
