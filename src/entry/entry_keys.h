// What the entry box does with the Up and Down keys and the wheel: it consumes every Up/Down
// key event and moves the word list one row at most, never rebuilding it.
#pragma once

#include "lookup/word_list.h"

namespace lexmira {

struct ArrowKeyEvent {
  bool down;       // Down, else Up
  bool key_press;  // key-down (first press or auto-repeat), else key-up
  bool alt;        // Alt held
  bool keypad;     // from the numeric keypad, not the cursor block
};

// Only a key-down of a cursor-block arrow without Alt moves the list.
ListMove ArrowKeyMove(const ArrowKeyEvent& key);
// Toward the user (negative delta) is the next row; the delta's size does not matter.
ListMove WheelMove(int delta);

}  // namespace lexmira
