#include "tools/compile/output.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace lexmira {

namespace fs = std::filesystem;

namespace {

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw CannotCreateFileError(path, errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int write_error = errno;
  if (std::fclose(file) != 0 || !written) {
    std::error_code ignored;
    fs::remove(path, ignored);
    throw CannotCreateFileError(path, written ? errno : write_error);
  }
}

}  // namespace

std::string DicNameOf(const fs::path& dic_dir) {
  fs::path normal = dic_dir.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  return normal.filename().string();
}

void WriteDictionary(const CompiledDictionary& dictionary, const fs::path& dic_dir,
                     bool read_only) {
  const std::string name = DicNameOf(dic_dir);
  std::error_code ec;
  fs::create_directories(dic_dir, ec);
  if (ec) throw CannotCreateFileError(dic_dir, ec.value());

  std::vector<std::pair<fs::path, const std::string*>> files = {
      {dic_dir / (name + ".ogl"), &dictionary.ogl}, {dic_dir / (name + ".uvs"), &dictionary.uvs}};
  if (dictionary.dvc) files.emplace_back(dic_dir / (name + ".dvc"), &*dictionary.dvc);

  std::vector<fs::path> temporaries;
  try {
    for (const auto& [path, bytes] : files) {
      fs::path temporary = path;
      temporary += ".part";
      temporaries.push_back(temporary);
      fs::remove(temporary, ec);  // a read-only leftover of an interrupted run
      WriteWhole(temporary, *bytes);
      if (read_only) {
        fs::permissions(temporary,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      }
    }
    for (std::size_t i = 0; i < files.size(); ++i) fs::rename(temporaries[i], files[i].first);
  } catch (const fs::filesystem_error& error) {
    for (const fs::path& temporary : temporaries) fs::remove(temporary, ec);
    throw CannotCreateFileError(error.path1(), error.code().value());
  } catch (const Exception&) {
    for (const fs::path& temporary : temporaries) fs::remove(temporary, ec);
    throw;
  }
  if (!dictionary.dvc) {
    const fs::path stale = dic_dir / (name + ".dvc");
    fs::remove(stale, ec);
    if (ec) throw CannotCreateFileError(stale, ec.value());
  }
}

}  // namespace lexmira
