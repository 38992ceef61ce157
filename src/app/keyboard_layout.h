// Typing starts in the Russian layout. On Windows the layout "00000419" is loaded and
// activated; on X11 the Russian group of the user's own keyboard layouts, when there is one, is
// locked; elsewhere (another platform, a keyboard without a Russian layout) nothing happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira {

void ActivateRussianLayout();

// The keyboard group (0 to 3) of the Russian layout in a comma-separated layout list such as
// the X server's rules names hold ("us,ru" gives 1), if there is one.
std::optional<int> RussianGroupOfLayouts(std::string_view layouts);
// The same from the groups' own names ("English (US)", "Russian"), for a keyboard set up
// without rules names.
std::optional<int> RussianGroupOfNames(const std::vector<std::string>& names);

}  // namespace lexmira
