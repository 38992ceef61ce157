/*
 * Converts DSL text into headwords and HTML bodies for a sink, holding one card at a time. ReadDsl
 * pulls decoded lines from LineReader, strips their comments and sorts them by first character
 * into header, headword or body. CardReader gathers the lines of a card, and its Flush parses the
 * headwords and feeds the body to BodyConverter, which keeps the open tags on a stack. A card ends
 * when a headword follows body lines or the input ends. Each line carries its number along,
 * because it is converted later than it is read.
 */
#include "tools/compile/dsl_reader.h"

#include <optional>

#include "platform/errors.h"
#include "platform/unicode.h"
#include "tools/compile/markup.h"

namespace lexmira {

namespace {

// Each refill asks for this many bytes beyond the unfinished line.
constexpr std::size_t kReadChunk = 1 << 16;
// The combining acute accent, which must follow the letter it marks.
constexpr char16_t kStress = u'\u0301';

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsBlankLine(std::u16string_view line) {
  for (char16_t c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The text's lines, decoded as they are read: UTF-16 in either byte order or UTF-8, chosen by
// the byte-order mark or, without one, by how the first '#' is written.
class LineReader {
 public:
  explicit LineReader(ByteStream& in) : in_(in) {
    // Four bytes cover the longest mark tested here. A shorter input leaves a shorter buffer,
    // which the size checks below allow for.
    Fill(4);
    const std::string_view head(buffer_);
    if (head.starts_with("\xFF\xFE")) {
      encoding_ = Encoding::kUtf16Le;
      pos_ = 2;
    } else if (head.starts_with("\xFE\xFF")) {
      encoding_ = Encoding::kUtf16Be;
      pos_ = 2;
    } else if (head.starts_with("\xEF\xBB\xBF")) {
      pos_ = 3;
    } else if (head.size() >= 2 && head[0] == '#' && head[1] == '\0') {
      // Without a mark pos_ stays 0, since the '#' is part of the text and must be read again.
      encoding_ = Encoding::kUtf16Le;
    } else if (head.size() >= 2 && head[0] == '\0' && head[1] == '#') {
      encoding_ = Encoding::kUtf16Be;
    }
    marked_ = pos_ > 0;
    unit_ = encoding_ == Encoding::kUtf8 ? 1 : 2;
  }

  // The number of the line Next gave last, counted from 1.
  int LineNumber() const { return line_; }

  // The next line without its break; false at the end.
  bool Next(std::u16string& line) {
    // scan outlives a refill, so a long line is not searched again from its start.
    std::size_t scan = pos_;
    while (true) {
      for (; scan + unit_ <= buffer_.size(); scan += unit_) {
        const char16_t c = Unit(scan);
        if (c != u'\n' && c != u'\r') continue;
        // A CR's LF may still be unread.
        if (c == u'\r' && scan + 2 * unit_ > buffer_.size() && !eof_) break;
        Decode(pos_, scan, line);
        pos_ = scan + unit_;
        // CR LF counts as one break, and a lone CR is a break too. Taking the LF here keeps it
        // from giving an extra empty line and shifting later line numbers.
        if (c == u'\r' && pos_ + unit_ <= buffer_.size() && Unit(pos_) == u'\n') pos_ += unit_;
        return true;
      }
      if (eof_) {
        // A text that ends with a break gives no further empty line.
        if (pos_ == buffer_.size()) return false;
        if ((buffer_.size() - pos_) % unit_ != 0) {
          throw SourceError(in_.Name(), line_ + 1, "the file ends inside a UTF-16 character");
        }
        Decode(pos_, buffer_.size(), line);
        pos_ = buffer_.size();
        return true;
      }
      // The lines already given are dropped and the unfinished one moves to the front. scan must
      // move by the old pos_ before that is reset, or it would point past the wrong character.
      buffer_.erase(0, pos_);
      scan -= pos_;
      pos_ = 0;
      Fill(buffer_.size() + kReadChunk);
    }
  }

 private:
  // Grows the buffer to size bytes. Read may give fewer than asked, so the loop goes on until the
  // space is full or a 0 marks the end; the unused tail is then cut off.
  void Fill(std::size_t size) {
    const std::size_t old = buffer_.size();
    buffer_.resize(size);
    std::size_t got = old;
    while (got < size) {
      const std::size_t n = in_.Read(buffer_.data() + got, size - got);
      if (n == 0) {
        eof_ = true;
        break;
      }
      got += n;
    }
    buffer_.resize(got);
  }

  // The caller makes sure that unit_ bytes remain at this place. For UTF-8 this is a bare byte,
  // enough to find CR and LF, which do not occur inside a longer UTF-8 sequence.
  char16_t Unit(std::size_t at) const {
    const auto b0 = static_cast<unsigned char>(buffer_[at]);
    if (unit_ == 1) return b0;
    const auto b1 = static_cast<unsigned char>(buffer_[at + 1]);
    return encoding_ == Encoding::kUtf16Le ? static_cast<char16_t>(b1 << 8 | b0)
                                           : static_cast<char16_t>(b0 << 8 | b1);
  }

  // The bytes [begin, end) of the buffer, one line.
  void Decode(std::size_t begin, std::size_t end, std::u16string& line) {
    // Counted first, so that the errors below name this line.
    ++line_;
    if (unit_ == 1) {
      const std::string_view bytes = std::string_view(buffer_).substr(begin, end - begin);
      if (const auto bad = FirstInvalidUtf8(bytes)) {
        throw SourceError(in_.Name(), line_,
                          "invalid UTF-8 at byte " + std::to_string(*bad + 1) + " of the line" +
                              (marked_ ? ""
                                       : " (without a byte-order mark the text is read as UTF-8; "
                                         "save it as UTF-16 or as UTF-8 with a mark)"));
      }
      line = Utf8ToUtf16(bytes);
    } else {
      // Next steps by whole units and refuses an odd tail, so the length is even here.
      line.resize((end - begin) / 2);
      for (std::size_t i = 0; i < line.size(); ++i) line[i] = Unit(begin + 2 * i);
      for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A high surrogate is accepted together with the low one after it, and both are passed
        // over. D83D DE00 goes through; either half alone throws.
        if (high && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
          ++i;
        } else if (high || low) {
          throw SourceError(
              in_.Name(), line_,
              "invalid UTF-16: a lone surrogate at character " + std::to_string(i + 1));
        }
      }
    }
    // A zero is valid UTF-8, so it passes the check above. This also stops most UTF-16 text that
    // was taken for UTF-8, where each ASCII character brings a zero byte.
    if (line.find(u'\0') != line.npos) {
      throw SourceError(in_.Name(), line_, "U+0000 in the text");
    }
  }

  ByteStream& in_;
  Encoding encoding_ = Encoding::kUtf8;
  bool marked_ = false;  // the text began with a byte-order mark
  std::size_t unit_ = 1;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int line_ = 0;
};

// Removes {{comments}}, which may run over several lines; escaped braces are no comment.
class CommentStripper {
 public:
  // Call once for each line, in order, as an open comment carries over to the next call.
  // "cat{{note}}s" gives "cats".
  std::u16string Strip(std::u16string_view line) {
    std::u16string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (in_comment_) {
        if (line.substr(i).starts_with(u"}}")) {
          in_comment_ = false;
          ++i;
        }
        continue;
      }
      // The pair is copied with its backslash, which the headword and body parsers still need. In
      // "\{{" the first brace goes with the backslash and the second stands alone, so no comment
      // opens. Inside a comment a backslash has no such effect.
      if (line[i] == u'\\' && i + 1 < line.size()) {
        out += line[i];
        out += line[++i];
      } else if (line.substr(i).starts_with(u"{{")) {
        in_comment_ = true;
        ++i;
      } else {
        out += line[i];
      }
    }
    return out;
  }
  bool InComment() const { return in_comment_; }

 private:
  bool in_comment_ = false;
};

struct Headword {
  std::u16string display;  // shown: unsorted parts and stress marks kept
  std::u16string indexed;  // unsorted parts left out
  std::u16string base;     // what '~' stands for: no unsorted part, no stress
};

std::u16string TrimBlanks(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

// The attribute is cut off, so "c red" is counted under "c".
std::string TagName(std::u16string_view tag) {
  const std::size_t space = tag.find_first_of(u" \t");
  return Utf16ToUtf8(tag.substr(0, space));
}

// Splits one headword line into its three forms. "{to }go" gives the display "to go" and "go" for
// the other two.
Headword ParseHeadword(std::u16string_view line, const std::string& name, int line_number,
                       ImportStats& stats) {
  Headword h;
  int unsorted = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'[') {
      const std::size_t end = line.find(u']', i + 1);
      if (end == line.npos) {
        throw SourceError(name, line_number, "'[' opens a tag that the headword does not close");
      }
      const std::u16string_view tag = line.substr(i + 1, end - i - 1);
      i = end;
      if (tag == u"/'") {
        // The mark is added when the stress tag closes, which puts it after the letter. It goes to
        // the display alone, so the indexed form stays plain.
        h.display += kStress;
      } else if (tag != u"'" && !tag.starts_with(u'/')) {
        // Other tags vanish and are counted at their opening; the text between them stays.
        ++stats.dropped_tags["[" + TagName(tag) + "]"];
      }
      continue;
    }
    if (c == u'{') {
      // A depth and not a flag, so nested braces close in pairs. A '}' without an open brace falls
      // through and is kept as text.
      ++unsorted;
      continue;
    }
    if (c == u'}' && unsorted > 0) {
      --unsorted;
      continue;
    }
    // Comes after the tests for brackets and braces, so an escaped one is taken as plain text. A
    // backslash at the very end stands for itself.
    if (c == u'\\' && i + 1 < line.size()) c = line[++i];
    h.display += c;
    if (unsorted == 0) {
      h.indexed += c;
      if (c != kStress) h.base += c;
    }
  }
  // Leaving out an unsorted part can strand a blank: "go {away}" would be indexed as "go " without
  // this.
  h.display = TrimBlanks(h.display);
  h.indexed = TrimBlanks(h.indexed);
  h.base = TrimBlanks(h.base);
  return h;
}

// One card body's lines into HTML: each line a block, its [m] margin as an indent, the
// inline tags balanced across lines and checked at the card's end.
class BodyConverter {
 public:
  // The tilde's text is escaped once here and then pasted as HTML. The name and the stats are held
  // by reference and must outlive the converter.
  BodyConverter(const std::string& name, const std::u16string& tilde, ImportStats& stats)
      : name_(name), tilde_(Escaped(tilde)), stats_(stats) {}

  // Tags may stay open from one line to the next, so calls must follow the order of the card.
  // "[m2]cat" gives a block with a 2em margin holding "cat".
  void Line(std::u16string_view line, int line_number) {
    line_ = line_number;
    std::size_t i = 0;
    int margin = 0;
    // [m] or [m1] .. [m9] at the line's start: its indent.
    if (line.starts_with(u"[m") && line.size() >= 4) {
      // The margin tag is read but not skipped: i stays 0, and Tag drops it when the loop meets
      // it.
      if (line[2] == u']') {
        margin = 1;
      } else if (line[2] >= u'0' && line[2] <= u'9' && line[3] == u']') {
        margin = line[2] - u'0';
      }
    }
    const std::size_t line_start = out_.size();
    out_ += margin > 0 ? u"<div style=\"margin-left:" + std::u16string(1, u'0' + margin) + u"em\">"
                       : std::u16string(u"<div>");
    // Tags left open by earlier lines are opened again inside this block, since each block closes
    // its own.
    for (const OpenTag& t : stack_) out_ += t.open;
    const std::size_t text_start = out_.size();
    while (i < line.size()) {
      const char16_t c = line[i];
      if (c == u'\\' && i + 1 < line.size()) {
        // The character goes straight to Text, so an escaped '[', '~' or '<' does not act as
        // markup.
        Text(line.substr(i + 1, 1));
        i += 2;
      } else if (c == u'[') {
        const std::size_t end = line.find(u']', i + 1);
        if (end == line.npos) {
          throw SourceError(name_, line_, "'[' opens a tag that the line does not close");
        }
        Tag(line.substr(i + 1, end - i - 1));
        i = end + 1;
      } else if (line.substr(i).starts_with(u"<<")) {
        // The link brackets use the tag stack under the name "<<", so they too are balanced and
        // checked at the card's end.
        Open(u"<<", u"<u>", u"</u>");
        i += 2;
      } else if (line.substr(i).starts_with(u">>") && Find(u"<<")) {
        // Without an open "<<" these are ordinary characters, whereas Close would throw.
        Close(u"<<");
        i += 2;
      } else if (c == u'~') {
        if (media_ == 0) out_ += tilde_;
        ++i;
      } else {
        Text(line.substr(i, 1));
        ++i;
      }
    }
    // A line that was only a sound file or a comment shows nothing: no empty block for it.
    if (out_.size() == text_start) {
      // Cutting back to line_start also removes the tags that were opened again. The stack is left
      // as it is, so a [trn] alone on its line still covers the next ones.
      out_.resize(line_start);
      return;
    }
    // Closed innermost first and without popping, so the next line can open them again.
    for (auto t = stack_.rbegin(); t != stack_.rend(); ++t) out_ += t->close;
    out_ += u"</div>";
  }

  // Takes finished HTML, so the caller must escape any text in it. Call it between lines, when no
  // block is open.
  void Html(std::u16string_view html) { out_ += html; }

  std::u16string Finish() {
    if (!stack_.empty()) {
      // The innermost open tag is reported with the line that opened it. The output is moved out
      // below, so this is the last call.
      const OpenTag& t = stack_.back();
      throw SourceError(name_, t.line,
                        "[" + Utf16ToUtf8(t.name) + "] is not closed by the end of its card");
    }
    return std::move(out_);
  }

 private:
  // Both strings are empty for tags without a look, which are tracked so that their closing can be
  // matched.
  struct OpenTag {
    std::u16string name;
    std::u16string open;
    std::u16string close;
    int line = 0;
  };

  void Text(std::u16string_view text) {
    if (media_ == 0) AppendEscaped(out_, text);
  }

  bool Find(std::u16string_view name) const {
    for (const OpenTag& t : stack_) {
      if (t.name == name) return true;
    }
    return false;
  }

  void Open(std::u16string name, std::u16string open, std::u16string close) {
    out_ += open;
    stack_.push_back({std::move(name), std::move(open), std::move(close), line_});
  }

  // Closes name and whatever was opened inside it, then opens those again: misnested tags
  // still give balanced HTML.
  void Close(std::u16string_view name) {
    // Finds the innermost tag of that name. "[b]x[i]y[/b]z[/i]" gives <b>x<i>y</i></b><i>z</i>:
    // closing b first closes i, then opens it again for the z.
    std::size_t depth = stack_.size();
    while (depth > 0 && stack_[depth - 1].name != name) --depth;
    if (depth == 0) {
      throw SourceError(name_, line_,
                        "[/" + Utf16ToUtf8(name) + "] closes no open [" + Utf16ToUtf8(name) + "]");
    }
    // Copied before the stack is cut, because these tags go back on it below.
    std::vector<OpenTag> inner(stack_.begin() + static_cast<std::ptrdiff_t>(depth), stack_.end());
    stack_.resize(depth);
    for (auto t = inner.rbegin(); t != inner.rend(); ++t) out_ += t->close;
    out_ += stack_.back().close;
    if (name == u"s") --media_;
    // Added after the tag's text, as the accent must follow its letter.
    if (name == u"'") out_ += kStress;
    stack_.pop_back();
    for (OpenTag& t : inner) {
      out_ += t.open;
      stack_.push_back(std::move(t));
    }
  }

  void Tag(std::u16string_view tag) {
    const bool closing = tag.starts_with(u'/');
    if (closing) tag.remove_prefix(1);
    const std::size_t space = tag.find_first_of(u" \t");
    const std::u16string name(tag.substr(0, space));
    const std::u16string attribute =
        space == tag.npos ? std::u16string() : TrimBlanks(tag.substr(space + 1));
    // Margins belong to the line: taken at its start, dropped elsewhere.
    if (name == u"m" ||
        (name.size() == 2 && name[0] == u'm' && name[1] >= u'0' && name[1] <= u'9')) {
      // Returns for a closing [/m] as well, so margins are not on the stack and cannot be reported
      // as unclosed.
      return;
    }
    std::u16string open, close;
    if (name == u"b" || name == u"i" || name == u"u" || name == u"sup" || name == u"sub") {
      open = u"<" + name + u">";
      close = u"</" + name + u">";
    } else if (name == u"c") {
      open = u"<font color=\"" + SafeColour(attribute) + u"\">";
      close = u"</font>";
    } else if (name == u"p") {
      open = u"<span style=\"color:green;font-style:italic\">";
      close = u"</span>";
    } else if (name == u"ex") {
      open = u"<span style=\"color:#555555\">";
      close = u"</span>";
    } else if (name == u"com") {
      open = u"<span style=\"color:#2f4f4f\">";
      close = u"</span>";
    } else if (name == u"ref" || name == u"url") {
      open = u"<u>";
      close = u"</u>";
    } else if (name == u"trn" || name == u"!trs" || name == u"*" || name == u"lang" ||
               name == u"t" || name == u"'") {
      // Markers for Lingvo's indexing and fonts: no look of their own here.
    } else if (name == u"s") {
      if (!closing) {
        // Counts the file and silences Text and '~' until the matching [/s] lowers media_ again in
        // Close.
        ++stats_.media_dropped;
        ++media_;
      }
    } else {
      // Counted at the opening, so a pair counts once. Returning for the closing too keeps Close
      // from throwing over a tag that was not stacked.
      if (!closing) ++stats_.dropped_tags["[" + Utf16ToUtf8(name) + "]"];
      return;
    }
    if (closing) {
      Close(name);
    } else if (media_ > 0 && name != u"s") {
      // A tag inside [s] is stacked without markup: its closing still finds a match, but nothing
      // of it shows.
      stack_.push_back({name, u"", u"", line_});
    } else {
      Open(name, open, close);
    }
  }

  // The value goes into a quoted HTML attribute, so anything other than ASCII letters, digits and
  // '#' is refused. "#ff0000" passes; an empty, overlong or odd value gives green, which is also
  // the colour of a bare [c].
  static std::u16string SafeColour(std::u16string_view colour) {
    if (colour.empty() || colour.size() > 32) return u"green";
    for (char16_t c : colour) {
      const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'#';
      if (!ok) return u"green";
    }
    return std::u16string(colour);
  }

  const std::string& name_;
  std::u16string tilde_;
  ImportStats& stats_;
  std::vector<OpenTag> stack_;
  std::u16string out_;
  int media_ = 0;  // inside [s]: a file name, not text
  int line_ = 0;
};

struct RawLine {
  std::u16string text;  // comments removed
  int number;
};

// Holds the lines of one card until it is complete. Flush must be called once more after the last
// line, since no headword follows to set it off.
class CardReader {
 public:
  CardReader(const std::string& name, EntrySink& sink, ImportStats& stats)
      : name_(name), sink_(sink), stats_(stats) {}

  void Headword(RawLine line) {
    // Headword lines in a row belong to one card; one that comes after body lines begins the next.
    if (!body_.empty()) Flush();
    heads_.push_back(std::move(line));
  }
  void Body(RawLine line) {
    if (heads_.empty()) {
      throw SourceError(name_, line.number, "a body line (indented) before any headword");
    }
    body_.push_back(std::move(line));
  }
  void Flush() {
    // With no headwords there is no body either, as Body refuses a line without one, so a file of
    // headers alone ends quietly.
    if (heads_.empty()) return;
    std::vector<lexmira::Headword> heads;
    for (const RawLine& line : heads_) {
      heads.push_back(ParseHeadword(line.text, name_, line.number, stats_));
    }
    // '~' stands for the first headword, even when the card has several.
    BodyConverter main(name_, heads.front().base, stats_);
    struct Sub {
      lexmira::Headword headword;
      int line;
      std::vector<RawLine> body;
    };
    std::vector<Sub> subs;
    bool in_sub = false;
    for (RawLine& line : body_) {
      const std::u16string text = TrimBlanks(line.text);
      // A line can hold nothing but blanks once its comments are gone.
      if (text.empty()) continue;
      // "@ headword" opens a sub-entry, a lone "@" closes it.
      if (text.front() == u'@') {
        const std::u16string sub = TrimBlanks(std::u16string_view(text).substr(1));
        in_sub = !sub.empty();
        if (in_sub) {
          subs.push_back({ParseHeadword(sub, name_, line.number, stats_), line.number, {}});
          // The sub-entry's heading is shown within the main card, but its lines go to a body of
          // its own. The text is escaped here because Html takes it as it is.
          main.Html(u"<div style=\"margin-left:1em\"><u>" + Escaped(subs.back().headword.display) +
                    u"</u></div>");
        }
        continue;
      }
      if (in_sub) {
        subs.back().body.push_back({text, line.number});
      } else {
        main.Line(text, line.number);
      }
    }
    // Finish runs first, so a main body with an unclosed tag throws before the sink gets anything
    // of this card. All the headwords share the one body.
    const BodyId body = sink_.AddBody(main.Finish());
    for (std::size_t k = 0; k < heads.size(); ++k) {
      // heads was filled from heads_ in order, so the same k gives the source line.
      Add(std::move(heads[k]), heads_[k].number, body);
    }
    for (Sub& sub : subs) {
      // A separate converter, in which '~' means the sub-entry's own headword and tags left open
      // in the main body do not count.
      BodyConverter converter(name_, sub.headword.base, stats_);
      for (const RawLine& line : sub.body) converter.Line(line.text, line.number);
      Add(std::move(sub.headword), sub.line, sink_.AddBody(converter.Finish()));
    }
    heads_.clear();
    body_.clear();
  }

 private:
  // The base form ends here: it has done its work in replacing '~'.
  void Add(lexmira::Headword h, int line, BodyId body) {
    ImportHeadword headword;
    headword.display = std::move(h.display);
    headword.indexed = std::move(h.indexed);
    headword.place = Place{Place::kLine, static_cast<std::uint32_t>(line)};
    sink_.AddHeadword(std::move(headword), body);
  }

  const std::string& name_;
  EntrySink& sink_;
  ImportStats& stats_;
  std::vector<RawLine> heads_;
  std::vector<RawLine> body_;
};

// "#NAME "value"": the value without its quotes.
std::string DirectiveValue(std::u16string_view rest) {
  std::u16string value = TrimBlanks(rest);
  // The length test keeps a single quote character from counting as both ends. Quotes inside the
  // value stay.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
    value = value.substr(1, value.size() - 2);
  }
  return Utf16ToUtf8(value);
}

}  // namespace

// Header lines come first and cards after; once a card line is met there is no way back to
// headers.
void ReadDsl(ByteStream& in, EntrySink& sink, ImportStats& stats) {
  stats.format = "DSL";
  const std::string& name = in.Name();
  LineReader lines(in);
  CommentStripper comments;
  CardReader cards(name, sink, stats);
  bool header_seen = false;
  bool cards_begun = false;
  std::u16string raw;
  while (lines.Next(raw)) {
    const int number = lines.LineNumber();
    // Asked before Strip, which may close the comment and lose how the line began.
    const bool continues_comment = comments.InComment();
    const std::u16string line = comments.Strip(raw);
    if (IsBlankLine(line)) continue;
    // A line that starts inside a comment is placed by what is left of it.
    const char16_t first = continues_comment ? line.front() : (raw.empty() ? u' ' : raw.front());
    // Headers stand at the top; further down an unescaped '#' begins a headword.
    if (first == u'#' && !cards_begun) {
      // The name runs to the first blank. Names other than the four below are accepted without
      // effect, but still count as a header.
      const std::size_t space = line.find_first_of(u" \t");
      const std::string directive = Utf16ToUtf8(std::u16string_view(line).substr(0, space));
      const std::string value = space == line.npos
                                    ? std::string()
                                    : DirectiveValue(std::u16string_view(line).substr(space));
      if (directive == "#NAME") {
        stats.title = value;
      } else if (directive == "#INDEX_LANGUAGE") {
        stats.languages["index"] = value;
      } else if (directive == "#CONTENTS_LANGUAGE") {
        stats.languages["contents"] = value;
      } else if (directive == "#INCLUDE") {
        throw SourceError(name, number,
                          "#INCLUDE is not supported: join the included files into one first");
      }
      header_seen = true;
      continue;
    }
    // The first line that is not blank must be a header, so a file of another kind is refused
    // before any card is built.
    if (!header_seen) {
      throw SourceError(name, number,
                        "not a DSL dictionary: it does not begin with header lines such as "
                        "#NAME \"...\"");
    }
    cards_begun = true;
    // Indentation decides: a blank in front makes a body line, anything else a headword.
    if (IsBlank(first)) {
      cards.Body({line, number});
    } else {
      cards.Headword({line, number});
    }
    sink.Reading(in.SourcePosition(), in.SourceSize());
  }
  // The last card has no headword after it, so it is handed over here.
  cards.Flush();
}

void ReadDslFile(const std::filesystem::path& path, EntrySink& sink, ImportStats& stats) {
  const std::unique_ptr<ByteStream> in = OpenSourceFile(path);
  ReadDsl(*in, sink, stats);
}

std::vector<ImportedEntry> ReadDslBytes(std::string_view bytes, ImportStats* stats) {
  // Stands in for the counts when the caller passes no stats; the sink gathers the entries in
  // memory.
  ImportStats own;
  CollectingSink sink;
  const std::unique_ptr<ByteStream> in = OpenSourceBytes(bytes, "test.dsl");
  ReadDsl(*in, sink, stats ? *stats : own);
  return sink.Take();
}

}  // namespace lexmira
