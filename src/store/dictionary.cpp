#include "store/dictionary.h"

#include "platform/files.h"

namespace lexmira {

std::filesystem::path DataFilePath(std::string_view dic_name, std::string_view ext) {
  std::string file(dic_name);
  file += ext;
  return std::filesystem::path(std::string(dic_name)) / file;
}

Dictionary::Dictionary(std::string dic_name) : dic_name_(std::move(dic_name)) {}

bool Dictionary::DetectLetterRanges() {
  if (FileExists(Path(kRangesExt))) has_letter_ranges_ = true;
  return has_letter_ranges_;
}

void Dictionary::ReadLetterRanges() { ranges_.Load(Path(kRangesExt)); }

bool Dictionary::RequiredFilesExist() const {
  return FileExists(Path(kIndexExt)) && FileExists(Path(kArticlesExt));
}

}  // namespace lexmira
