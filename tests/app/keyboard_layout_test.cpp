// Which keyboard group holds the Russian layout, from the X server's rules names or group names.
#include "app/keyboard_layout.h"

#include <gtest/gtest.h>

namespace lexmira {
namespace {

TEST(KeyboardLayoutTest, TheRussianGroupOfALayoutList) {
  struct Case {
    const char* layouts;
    std::optional<int> group;
  };
  // Groups count from 0, and an empty item still takes a number, so "us,,ru" gives 2. Spaces
  // around a name are ignored, but "rus" is no match for "ru". In the last list "ru" would be
  // group 4, past the four groups XKB allows.
  const Case cases[] = {
      {"us,ru", 1},       {"ru", 0},      {"ru,us", 0},  {"us,de,ru", 2},
      {"us,de,fr,ru", 3}, {"us, ru", 1},  {"us", {}},    {"", {}},
      {"us,ua,by", {}},   {"us,rus", {}}, {"us,,ru", 2}, {"us,de,fr,gb,ru", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RussianGroupOfLayouts(c.layouts), c.group) << c.layouts;
}

TEST(KeyboardLayoutTest, TheRussianGroupOfTheGroupsNames) {
  EXPECT_EQ(RussianGroupOfNames({"English (US)", "Russian"}), 1);
  EXPECT_EQ(RussianGroupOfNames({"Russian (phonetic)", "English (US)"}), 0);
  EXPECT_EQ(RussianGroupOfNames({"English (US)", "Ukrainian", "", ""}), std::nullopt);
  // A matching prefix is not enough: "Russian (phonetic)" counts, "Russian-ish" does not.
  EXPECT_EQ(RussianGroupOfNames({"English (US)", "Russian-ish"}), std::nullopt);
  // The limit of four groups holds for names too.
  EXPECT_EQ(RussianGroupOfNames({"a", "b", "c", "d", "Russian"}), std::nullopt);
  EXPECT_EQ(RussianGroupOfNames({}), std::nullopt);
}

}  // namespace
}  // namespace lexmira
