/*
 * Builds the paths of a dictionary's data files and opens them in order: letter ranges, the test
 * for the required files, then index and article store. An index read ahead, or the error it met,
 * is held until LoadIndex takes it, so the outcome appears at the usual step. OpenDataFolder runs
 * the whole sequence and hands ownership to the caller.
 */
#include "store/dictionary.h"

#include <utility>

#include "platform/errors.h"
#include "platform/files.h"

namespace lexmira {

std::filesystem::path DataFilePath(std::string_view dic_name, std::string_view ext) {
  std::string file(dic_name);
  file += ext;
  return Utf8Path(dic_name) / Utf8Path(file);
}

std::string DataFolderName(const std::filesystem::path& folder) {
  std::filesystem::path p = folder.lexically_normal();
  // A trailing separator leaves the last component empty: "data/x/" has no file name, but its
  // parent path "data/x" does.
  if (!p.has_filename()) p = p.parent_path();
  if (p.filename() == "." || p.filename() == "..") {
    // Only the absolute path can tell which folder the dots stand for.
    p = std::filesystem::absolute(p).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
  }
  return PathUtf8(p.filename());
}

Dictionary::Dictionary(std::string dic_name) { SetDicName(std::move(dic_name)); }

Dictionary::Dictionary(std::filesystem::path folder, std::string name)
    : dic_name_(std::move(name)), folder_(std::move(folder)) {}

void Dictionary::SetDicName(std::string dic_name) {
  dic_name_ = std::move(dic_name);
  folder_ = Utf8Path(dic_name_);
}

bool Dictionary::DetectLetterRanges() {
  if (FileExists(Path(kRangesExt))) has_letter_ranges_ = true;
  return has_letter_ranges_;
}

void Dictionary::ReadLetterRanges() { ranges_.Load(Path(kRangesExt)); }

bool Dictionary::RequiredFilesExist() const {
  return FileExists(Path(kIndexExt)) && FileExists(Path(kArticlesExt));
}

bool Dictionary::FindDataFiles() {
  // The range table is read before the required files are tested, as at start-up.
  if (DetectLetterRanges()) ReadLetterRanges();
  return !dic_name_.empty() && RequiredFilesExist();
}

void Dictionary::LoadIndex() {
  if (index_ahead_error_) {
    // Emptied before the rethrow, so the error is raised once and a later call reads the file
    // itself.
    std::exception_ptr error = std::exchange(index_ahead_error_, nullptr);
    std::rethrow_exception(error);
  }
  if (index_ahead_) {
    index_ = std::move(*index_ahead_);
    // Moving out leaves the optional engaged; without the reset the next call would take the
    // moved-from index.
    index_ahead_.reset();
    return;
  }
  index_.Load(Path(kIndexExt));
}

void Dictionary::ReadIndexAhead() {
  // Both earlier results are dropped first, so a lines result and an error are never held
  // together.
  index_ahead_.reset();
  index_ahead_error_ = nullptr;
  try {
    index_ahead_.emplace().Load(Path(kIndexExt));
  } catch (...) {
    // The index was already emplaced when Load threw, so it must go.
    index_ahead_.reset();
    index_ahead_error_ = std::current_exception();  // raised again by LoadIndex
  }
}

void Dictionary::LoadData() {
  if (store_.Granularity() <= 0) store_.SetGranularity(AllocationGranularity());
  LoadIndex();
  OpenStore();
}

std::unique_ptr<Dictionary> OpenDataFolder(const std::filesystem::path& folder) {
  // Held by a unique pointer, so a throw in the steps below frees it.
  auto dictionary = std::make_unique<Dictionary>(folder, DataFolderName(folder));
  if (!dictionary->FindDataFiles()) throw Exception(std::string(kDataMissing));
  dictionary->LoadData();
  return dictionary;
}

}  // namespace lexmira
