// The look-up history: the entry box's drop-down items, most recent first, kept in
// CFiles/history.trv in the working directory.
#pragma once

#include <filesystem>
#include <string_view>

namespace lexmira {

class EntryField;

// After adding a new word the list holds at most 24 items.
inline constexpr int kHistoryKeep = 24;

std::filesystem::path HistoryFolder();  // CFiles
std::filesystem::path HistoryPath();    // CFiles/history.trv

// Puts the headword being left at the top, keeping it unique ignoring case.
void AddToHistory(EntryField& entry, std::u16string_view current_word);

// Creates CFiles when missing (throws when it cannot), removes the temporary files of
// interrupted saves, then loads the file or, when there is none, creates it empty. Throws the
// file errors.
void LoadHistory(EntryField& entry);
// Writes the items to the file (SaveLines). Throws EFCreateError.
void SaveHistory(const EntryField& entry);

}  // namespace lexmira
