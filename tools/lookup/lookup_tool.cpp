/*
 * Runs the command-line lookup: it parses the options, opens the dictionary folder once, then
 * takes words from the arguments or, if there are none, from the input stream. Each word goes
 * through the same steps: find the first match, fetch the article or page if asked for, and only
 * then print. The words share nothing but the open dictionary and the output mode, so one failed
 * fetch does not stop the rest; it only turns the final exit status to 1.
 */
#include "tools/lookup/lookup_tool.h"

#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>

#include "lookup/search_key.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "store/dictionary.h"
#include "view/page.h"

namespace lexmira {

namespace {

constexpr std::string_view kUsage =
    "usage: lexmira-lookup [--json] [--article | --page] FOLDER [WORD...]\n"
    "\n"
    "Looks each WORD up in the dictionary data folder FOLDER (FOLDER/NAME.ogl, .uvs and the\n"
    "optional .dvc, NAME being FOLDER's last component) exactly as the viewer does when the\n"
    "word is typed into its entry box. Without WORDs, reads one word per line from standard\n"
    "input (UTF-8).\n"
    "\n"
    "For each word prints the index position, a TAB and the headword of the first match, or\n"
    "\"-\" when nothing matches or the word is blank.\n"
    "\n"
    "  --article  print the matched article, as stored, on the next line\n"
    "  --page     print the page the viewer shows for it on the next line\n"
    "  --json     print one JSON object per word and line instead: {\"word\": ...,\n"
    "             \"position\": N or null, \"headword\": ... or null}, with \"article\" or\n"
    "             \"page\" (or null) added by --article or --page\n"
    "  --         end of options (for a FOLDER beginning with '-')\n"
    "  --help     show this text\n"
    "\n"
    "Exit status: 0 on success; 1 when the data cannot be read or an article cannot be\n"
    "fetched (the word's output is then left out and the others go on); 2 on bad usage.\n";

constexpr std::string_view kProgram = "lexmira-lookup: ";

// Returns the exit status, so a caller can report and leave in a single return statement.
int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << message << "\n" << kUsage;
  return 2;
}

struct OutputMode {
  LookupOutput output = LookupOutput::kLine;
  bool json = false;
};

// Writes one word's lines; false when its article could not be fetched.
bool LookUpWord(const Dictionary& dictionary, OutputMode mode, std::string_view word_utf8,
                std::ostream& out, std::ostream& err) {
  // The search works on UTF-16, while arguments, input and output are UTF-8. In JSON mode the word
  // is printed from this converted form.
  const std::u16string word = Utf8ToUtf16(word_utf8);
  const std::optional<LookupMatch> match = FindWord(dictionary, word);
  // The text is fetched before anything is written, so a failed fetch leaves no half entry.
  std::u16string text;
  if (match && mode.output != LookupOutput::kLine) {
    try {
      text = dictionary.GetArticle(match->position);
      // The page is built inside the try block too, so an Exception from that step is reported in
      // the same way as a failed fetch.
      if (mode.output == LookupOutput::kPage)
        text = ArticlePage(std::move(text), match->headword.size());
    } catch (const Exception& e) {
      // Pushes out the earlier words' results first, so that the message appears after them when
      // both streams go to one terminal.
      out.flush();
      err << kProgram << e.Message() << "\n";
      return false;
    }
  }
  if (mode.json) {
    out << "{\"word\": " << JsonString(word) << ", \"position\": ";
    if (match) {
      out << match->position << ", \"headword\": " << JsonString(match->headword);
    } else {
      out << "null, \"headword\": null";
    }
    if (mode.output != LookupOutput::kLine) {
      // The key is written even without a match, with null as its value, so in one run each object
      // has the same keys.
      out << (mode.output == LookupOutput::kArticle ? ", \"article\": " : ", \"page\": ")
          << (match ? JsonString(text) : "null");
    }
    out << "}\n";
    return true;
  }
  if (!match) {
    out << "-\n";
    return true;
  }
  out << match->position << '\t' << Utf16ToUtf8(match->headword) << '\n';
  // The text goes out unescaped here, so line breaks inside an article stay as they are; in JSON
  // mode they are escaped and the object keeps to one line.
  if (mode.output != LookupOutput::kLine) out << Utf16ToUtf8(text) << '\n';
  return true;
}

}  // namespace

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A proper pair has to be converted as one piece: D83D DE00 becomes a single four-byte UTF-8
    // sequence. The extra step of i skips the second half, which would otherwise be escaped as a
    // lone surrogate.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += Utf16ToUtf8(text.substr(i, 2));
      ++i;
      continue;
    }
    // Each continue goes on with the for loop, so a character with a short escape never reaches
    // the general test below.
    switch (c) {
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      case u'\b':
        out += "\\b";
        continue;
      case u'\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    // Control characters, lone surrogates (which UTF-8 cannot carry) and the two line
    // separators that JavaScript reads as line breaks go as escapes.
    if (c < 0x20 || high || low || c == 0x2028 || c == 0x2029 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += Utf16ToUtf8(text.substr(i, 1));
    }
  }
  out += '"';
  return out;
}

std::optional<LookupMatch> FindWord(const Dictionary& dictionary, std::u16string_view word) {
  // The letter ranges are optional; a null pointer tells the search that there are none.
  const std::optional<std::int32_t> i = FindFirstMatch(
      dictionary.Index(), dictionary.HasLetterRanges() ? &dictionary.Ranges() : nullptr, word);
  if (!i) return std::nullopt;
  // The headword is copied, so the match owns its text.
  return LookupMatch{*i, std::u16string(dictionary.Index().Headword(*i))};
}

int RunLookupTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  OutputMode mode;
  std::size_t k = 0;
  // Options are read only up to the first argument that is not one. That argument is FOLDER, and
  // whatever follows is a word, even if it looks like an option: in "DATA --json" the word looked
  // up is "--json".
  for (; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    } else if (arg == "--article" || arg == "--page") {
      const LookupOutput chosen = arg == "--article" ? LookupOutput::kArticle : LookupOutput::kPage;
      // Repeating the same option is accepted; only the mixture is refused.
      if (mode.output != LookupOutput::kLine && mode.output != chosen) {
        return UsageError(err, "--article and --page exclude each other");
      }
      mode.output = chosen;
    } else if (arg == "--json") {
      mode.json = true;
    } else if (arg == "--") {
      ++k;
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(err, "unknown option " + arg);
    } else {
      break;
    }
  }
  if (k == args.size()) return UsageError(err, "FOLDER is missing");
  // Moves k on to the first word. For --json DATA cat, k is 1 here and 2 afterwards; if it then
  // equals args.size(), the words come from the input stream.
  const std::filesystem::path folder_path = Utf8Path(args[k++]);

  std::unique_ptr<Dictionary> dictionary;
  try {
    dictionary = OpenDataFolder(folder_path);
  } catch (const Exception& e) {
    err << kProgram << e.Message() << "\n";
    return 1;
  }

  bool all_fetched = true;
  if (k < args.size()) {
    for (; k < args.size(); ++k) {
      // &= does not short-circuit, so the lookup runs for each word even after an earlier one has
      // failed.
      all_fetched &= LookUpWord(*dictionary, mode, args[k], out, err);
    }
  } else {
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      // getline removes only the '\n', so input with CR LF line ends would leave a '\r' on the
      // word. An empty line is still looked up, which keeps the output in step with the input.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A byte-order mark at the very start of the input belongs to no word.
      if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      first = false;
      all_fetched &= LookUpWord(*dictionary, mode, line, out, err);
    }
  }
  out.flush();
  return all_fetched ? 0 : 1;
}

}  // namespace lexmira
