#include "entry/entry_keys.h"

namespace lexmira {

ListMove ArrowKeyMove(const ArrowKeyEvent& key) {
  if (!key.key_press || key.alt || key.keypad) return ListMove::kNone;
  return key.down ? ListMove::kNext : ListMove::kPrevious;
}

ListMove WheelMove(int delta) {
  if (delta < 0) return ListMove::kNext;
  if (delta > 0) return ListMove::kPrevious;
  return ListMove::kNone;
}

}  // namespace lexmira
