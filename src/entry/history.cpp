#include "entry/history.h"

#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "ports/entry_field.h"

namespace lexmira {

std::filesystem::path HistoryFolder() { return "CFiles"; }

std::filesystem::path HistoryPath() { return HistoryFolder() / "history.trv"; }

void AddToHistory(EntryField& entry, std::u16string_view current_word) {
  if (entry.ItemCount() == 0) {
    entry.AppendItem(current_word);
    return;
  }
  entry.InsertItem(0, current_word);
  const int n = entry.ItemCount();
  for (int i = 1; i < n; ++i) {
    if (SameText(entry.Item(i), current_word)) {
      entry.SelectItem(0);
      entry.DeleteItem(i);
      entry.SetCaretToEnd();
      return;
    }
  }
  if (n > kHistoryKeep) entry.DeleteItem(kHistoryKeep);
}

void LoadHistory(EntryField& entry) {
  // A folder that cannot be made is told as such, not as a history file that cannot be made.
  ForceFolder(HistoryFolder());
  // A save that was killed half way leaves its temporary file behind.
  RemoveStaleTemporaryFiles(HistoryPath());
  if (FileExists(HistoryPath())) {
    entry.SetItems(LoadLines(HistoryPath()));
  } else {
    SaveHistory(entry);
  }
}

void SaveHistory(const EntryField& entry) { SaveLines(HistoryPath(), entry.Items()); }

}  // namespace lexmira
