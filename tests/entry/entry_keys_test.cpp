// What the entry box does with the arrow keys and the wheel.
#include "entry/entry_keys.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

struct KeyCase {
  ArrowKeyEvent key;
  ListMove move;
};

TEST(EntryKeysTest, OnlyCursorBlockKeyDownsWithoutAltMove) {
  const KeyCase cases[] = {
      {{true, true, false, false}, ListMove::kNext},
      {{false, true, false, false}, ListMove::kPrevious},
      {{true, false, false, false}, ListMove::kNone},  // key-up
      {{true, true, true, false}, ListMove::kNone},    // Alt+Down
      {{false, true, false, true}, ListMove::kNone},   // keypad Up
  };
  for (const auto& c : cases) EXPECT_EQ(ArrowKeyMove(c.key), c.move);
  EXPECT_EQ(WheelMove(-120), ListMove::kNext);
  EXPECT_EQ(WheelMove(-1), ListMove::kNext);
  EXPECT_EQ(WheelMove(480), ListMove::kPrevious);
  EXPECT_EQ(WheelMove(0), ListMove::kNone);
}

}  // namespace
}  // namespace lexmira
