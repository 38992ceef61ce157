/*
 * Writes a dictionary's .ogl, .uvs and optional .dvc under temporary names and renames them at the
 * end. The constructor prepares the folder and opens the articles stream; the caller fills that
 * stream and hands over the index and ranges, and Commit writes the remaining files and moves the
 * set into place. Until Commit has finished, the lists of temporaries and created folders tell
 * Discard, which the destructor calls, what to remove.
 */
#include "tools/compile/output.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "store/dictionary.h"

namespace lexmira {

namespace fs = std::filesystem;

namespace {

// Streams need not set errno on failure, so callers zero it first and name a fallback; otherwise a
// stale value could be reported.
int ErrnoOr(int fallback) { return errno ? errno : fallback; }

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

DataSetWriter::DataSetWriter(fs::path dic_dir, bool read_only)
    : dic_dir_(std::move(dic_dir)), name_(DataFolderName(dic_dir_)), read_only_(read_only) {
  // With a trailing slash the path has no filename, so its parent is the real folder. Missing
  // folders are recorded deepest first, the order in which Discard can remove them.
  fs::path folder = dic_dir_.has_filename() ? dic_dir_ : dic_dir_.parent_path();
  std::error_code ec;
  while (!folder.empty() && !fs::exists(folder, ec)) {
    created_folders_.push_back(folder);
    folder = folder.parent_path();
  }
  fs::create_directories(dic_dir_, ec);
  if (ec) {
    // The destructor does not run when a constructor throws, so the cleanup is called by hand here
    // and below.
    Discard();
    throw CannotCreateFileError(dic_dir_, ec);
  }
  const fs::path uvs = Temporary(".uvs");
  RemoveQuietly(uvs);  // a read-only leftover of an interrupted run
  temporaries_.push_back(uvs);
  errno = 0;
  articles_.open(uvs, std::ios::binary | std::ios::trunc);
  if (!articles_) {
    // Saved before Discard, whose file calls may change errno.
    const int error = ErrnoOr(EACCES);
    Discard();
    throw CannotCreateFileError(uvs, error);
  }
}

DataSetWriter::~DataSetWriter() {
  if (!committed_) Discard();
}

fs::path DataSetWriter::Final(const char* ext) const { return dic_dir_ / Utf8Path(name_ + ext); }

// The temporary lies beside its final file, as in NAME.uvs.part, so the rename stays within one
// folder.
fs::path DataSetWriter::Temporary(const char* ext) const {
  fs::path path = Final(ext);
  path += ".part";
  return path;
}

void DataSetWriter::WriteWhole(const fs::path& path, const std::string& bytes) {
  RemoveQuietly(path);
  // Listed before the file is opened, so a partly written one is removed too.
  temporaries_.push_back(path);
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw CannotCreateFileError(path, ErrnoOr(EACCES));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check that follows also sees a late write error such as a
  // full disk.
  file.close();
  if (!file) throw CannotCreateFileError(path, ErrnoOr(EIO));
}

void DataSetWriter::Commit() {
  errno = 0;
  articles_.close();
  if (!articles_) throw CannotCreateFileError(Temporary(".uvs"), ErrnoOr(EIO));
  WriteWhole(Temporary(".ogl"), ogl_);
  if (dvc_) WriteWhole(Temporary(".dvc"), *dvc_);

  std::vector<std::pair<fs::path, fs::path>> renames = {{Temporary(".ogl"), Final(".ogl")},
                                                        {Temporary(".uvs"), Final(".uvs")}};
  if (dvc_) renames.emplace_back(Temporary(".dvc"), Final(".dvc"));
  try {
    if (read_only_) {
      for (const auto& [temporary, final_path] : renames) {
        // Set before the rename, so the file is already read-only when it appears under its final
        // name.
        fs::permissions(temporary,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      }
    }
    // An old range table beside a new index would switch the viewer to wrong ranges: it goes
    // before any new file takes its place.
    if (!dvc_) {
      std::error_code ec;
      AllowReplacing(Final(".dvc"));
      // A missing table is not an error here; only a failed removal sets ec.
      fs::remove(Final(".dvc"), ec);
      if (ec) throw CannotCreateFileError(Final(".dvc"), ec);
    }
    for (const auto& [temporary, final_path] : renames) {
      AllowReplacing(final_path);
      fs::rename(temporary, final_path);
    }
  } catch (const fs::filesystem_error& error) {
    throw CannotCreateFileError(error.path1(), error.code());
  }
  committed_ = true;
}

void DataSetWriter::Discard() noexcept {
  std::error_code ec;
  // Windows does not delete a file that is still open, so the stream is closed first.
  if (articles_.is_open()) articles_.close();
  for (const fs::path& temporary : temporaries_) RemoveQuietly(temporary);
  // Only folders left empty go: a folder someone else filled meanwhile stays.
  for (const fs::path& folder : created_folders_) fs::remove(folder, ec);
}

void WriteDictionary(const CompiledDictionary& dictionary, const fs::path& dic_dir,
                     bool read_only) {
  DataSetWriter writer(dic_dir, read_only);
  errno = 0;
  writer.Articles().write(dictionary.uvs.data(),
                          static_cast<std::streamsize>(dictionary.uvs.size()));
  writer.SetIndex(dictionary.ogl);
  writer.SetRanges(dictionary.dvc);
  writer.Commit();
}

}  // namespace lexmira
