// Import speed and peak memory of the real lexmira-compile: generated sources of about 100 MB
// in each format (plain and compressed), and the installed mueller7 dictionary when present.
//
//   lexmira_import_bench [SIZE_MB]      (default 100)
//
// Each import runs as a child process; its wall time and peak resident set size (from wait4)
// are printed with the tool's own summary line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/import_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSyllables[] = {"ба", "ве", "го", "да", "ёж", "жу", "зи", "ка", "ло", "ми",
                                      "но", "пу", "ре", "са", "ту", "фы", "хо", "це", "чи", "ша",
                                      "щу", "эр", "юн", "ят", "ар", "ос", "ин", "ум"};

// The seed is fixed and all text comes from one generator, so the order of calls decides the
// output: one extra draw changes the text generated after it.
class Words {
 public:
  std::string Word(int syllables) {
    std::string word;
    for (int k = 0; k < syllables; ++k) word += kSyllables[random_() % std::size(kSyllables)];
    return word;
  }
  // A headword: mostly new, now and then one seen before (a homonym to merge).
  std::string Headword(std::size_t i) {
    // A repeat is the headword just before, so homonyms stand next to each other. The test on i
    // keeps the first call from returning the still empty last_.
    if (i > 0 && random_() % 50 == 0) return last_;
    // 3 to 6 syllables, followed in about one case out of four by a second word, so that headwords
    // with a space occur too.
    last_ = Word(3 + random_() % 4) + (random_() % 4 == 0 ? " " + Word(2) : "");
    return last_;
  }
  std::string Sentence(int words) {
    std::string text;
    for (int k = 0; k < words; ++k) text += (k ? " " : "") + Word(1 + random_() % 4);
    return text + ".";
  }

 private:
  std::mt19937 random_{20240613};
  std::string last_;
};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Expects valid UTF-8 of at most three bytes a character, as one UTF-16 unit is written for each.
// The bytes D0 B6 give 0x10 << 6 | 0x36 = 0x0436, written as 36 04.
std::string Utf16Le(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    std::size_t n = 1;
    if (b >= 0xE0) {
      c = (b & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
      n = 3;
    } else if (b >= 0xC0) {
      c = (b & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
      n = 2;
    }
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
    i += n;
  }
  return out;
}

struct Sources {
  fs::path dsl, dsl_dz, stardict, stardict_dz, dictd, dictd_dz;
};

// The plain and compressed variants have stems of their own: SourceBytes adds up files by stem,
// and a shared stem would count both bodies.
Sources Paths(const fs::path& dir) {
  return {dir / "gen.dsl", dir / "genz.dsl.dz", dir / "sd.ifo",
          dir / "sdz.ifo", dir / "dd.index",    dir / "ddz.index"};
}

void Generate(const fs::path& dir, std::size_t target) {
  Words words;
  std::string dsl =
      "#NAME \"Генерированный\"\n#INDEX_LANGUAGE \"Russian\"\n"
      "#CONTENTS_LANGUAGE \"Russian\"\n\n";
  std::vector<lexmira::testing::StarDictWord> stardict;
  std::vector<lexmira::testing::DictdEntry> dictd;
  std::size_t bytes = 0;
  // The same entries go into all three formats, so their imports can be compared. The target is
  // counted on the StarDict entries, and the last one may run past it; the UTF-16 DSL file comes
  // out at a different size.
  for (std::size_t i = 0; bytes < target; ++i) {
    const std::string head = words.Headword(i);
    const std::string a = words.Sentence(12), b = words.Sentence(10), c = words.Sentence(8);
    // In DSL a body line is told from a headword by its leading tab, and ~ stands for the
    // headword.
    dsl += head + "\n\t[m1][b]1.[/b] [p]ж.[/p] " + a + "[/m]\n\t[m2][ex]~ " + b +
           "[/ex][/m]\n\t[m1][b]2.[/b] [i]" + c + "[/i][/m]\n\n";
    stardict.push_back({head, "1. " + a + "\n2. " + b + "\n" + c});
    dictd.push_back({head, head + "\n   1. " + a + "\n   2. " + b + "\n   " + c + "\n"});
    bytes += stardict.back().data.size() + head.size() + 10;
  }
  const Sources s = Paths(dir);
  const std::string dsl16 = "\xFF\xFE" + Utf16Le(dsl);
  Write(s.dsl, dsl16);
  Write(s.dsl_dz, lexmira::testing::Dictzip(dsl16, 58315));
  const lexmira::testing::StarDictFiles sd = lexmira::testing::MakeStarDict(stardict);
  // The index holds offsets into the uncompressed body, so both variants share it and only the
  // body file differs.
  for (const char* base : {"sd", "sdz"}) {
    Write(dir / (std::string(base) + ".ifo"), sd.ifo);
    Write(dir / (std::string(base) + ".idx"), sd.idx);
  }
  Write(dir / "sd.dict", sd.dict);
  Write(dir / "sdz.dict.dz", lexmira::testing::Dictzip(sd.dict, 58315));
  const lexmira::testing::DictdFiles dd = lexmira::testing::MakeDictd(dictd);
  Write(dir / "dd.index", dd.index);
  Write(dir / "ddz.index", dd.index);
  Write(dir / "dd.dict", dd.dict);
  Write(dir / "ddz.dict.dz", lexmira::testing::Dictzip(dd.dict, 58315));
}

std::uintmax_t SourceBytes(const fs::path& source) {
  std::uintmax_t total = 0;
  fs::path base = source;
  base.replace_extension();
  // A DSL source is a single file. The other formats are spread over files with one stem, so
  // sdz.ifo counts sdz.ifo, sdz.idx and sdz.dict.dz.
  if (source.string().ends_with(".dsl.dz") || source.extension() == ".dsl") {
    return fs::file_size(source);
  }
  for (const char* ext : {".ifo", ".idx", ".dict", ".dict.dz", ".index", ".syn"}) {
    fs::path p = base;
    p += ext;
    if (fs::exists(p)) total += fs::file_size(p);
  }
  return total;
}

void Import(const char* label, const fs::path& source, const fs::path& out) {
  const fs::path summary = out / "summary.txt";
  // Text still in the buffer would be copied by fork and written a second time by the child's
  // freopen.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen(summary.c_str(), "w", stdout);
    execl(LEXMIRA_COMPILE_EXE, LEXMIRA_COMPILE_EXE, source.c_str(), (out / "bench").c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails; the nonzero status then makes the parent print FAILED.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // The usage is that of this child alone, while getrusage for children would keep the largest
  // peak of the earlier imports.
  wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(summary);
  std::string line;
  std::getline(in, line);
  // On Linux ru_maxrss is in KiB, so 204800 prints as 200.0, while the size column counts millions
  // of bytes.
  std::printf("%-22s %9.1f MB %8.2f s %9.1f MB  %s\n", label, SourceBytes(source) / 1e6, seconds,
              usage.ru_maxrss / 1024.0, status == 0 ? line.c_str() : "FAILED");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  lexmira::test_files::TempFolder work;
  std::printf("generating sources of about %zu MB in %s ...\n", megabytes, work.Path().c_str());
  std::fflush(stdout);
  // Generated in a child of its own: a child's peak resident size counts what it had before
  // exec, so the process that starts the imports must stay small.
  const pid_t generator = fork();
  if (generator == 0) {
    Generate(work.Path(), megabytes * 1000000);
    // The child has to stop here: going on, it would run the imports as well and remove the folder
    // when work is destroyed.
    _exit(0);
  }
  int generated = 0;
  waitpid(generator, &generated, 0);
  if (generated != 0) return 1;
  const Sources s = Paths(work.Path());
  std::printf("%-22s %12s %10s %12s  %s\n", "source", "size", "time", "peak RSS", "summary");
  const fs::path out = work / "out";
  // The freopen in Import creates summary.txt but not the folder around it.
  fs::create_directories(out);
  Import("DSL, UTF-16", s.dsl, out);
  Import("DSL, dictzip", s.dsl_dz, out);
  Import("StarDict, .dict", s.stardict, out);
  Import("StarDict, .dict.dz", s.stardict_dz, out);
  Import("dictd, .dict", s.dictd, out);
  Import("dictd, .dict.dz", s.dictd_dz, out);
  const fs::path mueller = "/usr/share/dictd/mueller7.index";
  if (fs::exists(mueller)) Import("mueller7 (dictd)", mueller, out);
  return 0;
}
