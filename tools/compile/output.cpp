#include "tools/compile/output.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "store/dictionary.h"

namespace lexmira {

namespace fs = std::filesystem;

namespace {

void WriteWhole(const fs::path& path, const std::string& bytes) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw CannotCreateFileError(path, errno ? errno : EACCES);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    const int error = errno ? errno : EIO;
    std::error_code ignored;
    fs::remove(path, ignored);
    throw CannotCreateFileError(path, error);
  }
}

// Windows refuses to delete or replace a read-only file (POSIX asks only the folder): a set
// written with --read-only is made writable just before its files go.
void AllowReplacing(const fs::path& path) {
#ifdef _WIN32
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
#else
  (void)path;
#endif
}

void RemoveQuietly(const fs::path& path) {
  AllowReplacing(path);
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

void WriteDictionary(const CompiledDictionary& dictionary, const fs::path& dic_dir,
                     bool read_only) {
  const std::string name = DataFolderName(dic_dir);
  std::error_code ec;
  fs::create_directories(dic_dir, ec);
  if (ec) throw CannotCreateFileError(dic_dir, ec);

  std::vector<std::pair<fs::path, const std::string*>> files = {
      {dic_dir / Utf8Path(name + ".ogl"), &dictionary.ogl},
      {dic_dir / Utf8Path(name + ".uvs"), &dictionary.uvs}};
  if (dictionary.dvc) files.emplace_back(dic_dir / Utf8Path(name + ".dvc"), &*dictionary.dvc);

  std::vector<fs::path> temporaries;
  try {
    for (const auto& [path, bytes] : files) {
      fs::path temporary = path;
      temporary += ".part";
      temporaries.push_back(temporary);
      RemoveQuietly(temporary);  // a read-only leftover of an interrupted run
      WriteWhole(temporary, *bytes);
      if (read_only) {
        fs::permissions(temporary,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      }
    }
    // An old range table beside a new index would switch the viewer to wrong ranges: it goes
    // before any new file takes its place.
    if (!dictionary.dvc) {
      const fs::path stale = dic_dir / Utf8Path(name + ".dvc");
      AllowReplacing(stale);
      fs::remove(stale, ec);
      if (ec) throw CannotCreateFileError(stale, ec);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      AllowReplacing(files[i].first);
      fs::rename(temporaries[i], files[i].first);
    }
  } catch (const fs::filesystem_error& error) {
    for (const fs::path& temporary : temporaries) RemoveQuietly(temporary);
    throw CannotCreateFileError(error.path1(), error.code());
  } catch (const Exception&) {
    for (const fs::path& temporary : temporaries) RemoveQuietly(temporary);
    throw;
  }
}

}  // namespace lexmira
