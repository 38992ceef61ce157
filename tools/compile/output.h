// Writing a compiled dictionary into its folder DICDIR/NAME.{ogl,uvs,dvc}, NAME being
// DataFolderName(DICDIR).
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/compile/compiler.h"

namespace lexmira {

// One data set written beside its final names and renamed over them only by Commit, so an
// earlier set (even a read-only one) stays as it was until the new one is whole, and is then
// replaced whole. Without Commit, the destructor removes every temporary file and the folders
// the writer created. Throws EFCreateError.
class DataSetWriter {
 public:
  DataSetWriter(std::filesystem::path dic_dir, bool read_only);
  DataSetWriter(const DataSetWriter&) = delete;
  DataSetWriter& operator=(const DataSetWriter&) = delete;
  ~DataSetWriter();

  // The article file's temporary, to be written front to back.
  std::ostream& Articles() { return articles_; }
  void SetIndex(std::string ogl) { ogl_ = std::move(ogl); }
  // Without a table an old .dvc is removed, since its mere presence switches the viewer to
  // window mode.
  void SetRanges(std::optional<std::string> dvc) { dvc_ = std::move(dvc); }
  void Commit();

 private:
  std::filesystem::path Final(const char* ext) const;
  std::filesystem::path Temporary(const char* ext) const;
  void WriteWhole(const std::filesystem::path& path, const std::string& bytes);
  void Discard() noexcept;

  std::filesystem::path dic_dir_;
  std::string name_;
  bool read_only_;
  std::vector<std::filesystem::path> created_folders_;  // deepest first
  std::vector<std::filesystem::path> temporaries_;
  std::ofstream articles_;
  std::string ogl_;
  std::optional<std::string> dvc_;
  bool committed_ = false;
};

// The whole set from memory, through a DataSetWriter.
void WriteDictionary(const CompiledDictionary& dictionary, const std::filesystem::path& dic_dir,
                     bool read_only = false);

}  // namespace lexmira
