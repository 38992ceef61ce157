#!/usr/bin/env python3
"""Dictionaries for the whole-program benchmarks, each written twice: as a source of our
compiler (UTF-8 lines HEADWORD<TAB>ARTICLE, in index order) and as a dictd dictionary
(.index + .dict), so that the viewer and a peer read the same headwords and texts.

  make_dictionaries.py large OUT [--count N] [--dic FILE --aff FILE]
      N headwords (default 200,000) of Russian word forms: the stems of the hunspell
      dictionary, then forms made with its suffix rules; explanatory articles in HTML with a
      long tail of sizes, the longest 1 MB. Writes OUT/large.txt, OUT/dictd/lexbench.index
      and OUT/dictd/lexbench.dict. Every run writes the same bytes.
  make_dictionaries.py dictd INDEX OUT
      A dictd dictionary (INDEX and its .dict or .dict.dz beside it) as OUT/NAME.txt, NAME
      the index's base name: headwords upper-cased, entries with the same headword merged
      in source order, the text escaped with its line breaks kept; the 00-database entries
      are left out.

  make_dictionaries.py words INDEX OUT [--count N]
      Up to N headwords of a dictd INDEX that are a single word of lower-case letters, spread
      evenly over it, one a line: what the lookup benchmarks type.

Compile a source with: lexmira-compile --group-ranges OUT/large.txt DIR/tarvel
"""

import argparse
import gzip
import html
import os
import random
import re
import sys
import zlib

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

# Article sizes in characters: (share, smallest, largest); the rest of the shares are short.
SIZE_CLASSES = [(0.0003, 30_000, 200_000), (0.003, 5_000, 30_000), (0.04, 1_500, 5_000),
                (0.2, 300, 1_500)]
SHORT = (80, 300)
GIANT_BYTES = 1_000_000  # the longest articles, in UTF-8 bytes
GIANTS = 4


def normalise(word):
    """The headword as the lookup finds it: upper case, Ё as Е."""
    return word.upper().replace("Ё", "Е")


def b64(n):
    digits = ""
    while True:
        digits = B64[n & 63] + digits
        n >>= 6
        if n == 0:
            return digits


def unb64(text):
    n = 0
    for c in text:
        n = n * 64 + B64.index(c)
    return n


# --- hunspell ------------------------------------------------------------------------------

def read_suffix_rules(aff_path):
    rules = {}
    with open(aff_path, encoding="utf-8") as aff:
        for line in aff:
            parts = line.split()
            if len(parts) < 5 or parts[0] != "SFX":
                continue
            flag, strip, add, condition = parts[1], parts[2], parts[3], parts[4]
            strip = "" if strip == "0" else strip
            add = "" if add == "0" else add.split("/")[0]
            rules.setdefault(flag, []).append((strip, add, re.compile("(?:" + condition + ")$")))
    return rules


def read_stems(dic_path):
    stems = []
    with open(dic_path, encoding="utf-8") as dic:
        next(dic)  # the word count
        for line in dic:
            entry = line.split()
            if not entry:
                continue
            word, _, flags = entry[0].partition("/")
            stems.append((word, flags))
    return stems


def forms_of(word, flags, rules):
    for flag in flags:
        for strip, add, condition in rules.get(flag, ()):
            if word.endswith(strip) and condition.search(word):
                yield word[: len(word) - len(strip)] + add


def headwords(dic_path, aff_path, count):
    """[(spelling, stem or None)] in index order: the stems, then as many forms as needed,
    picked by a hash of their spelling so that they spread over the alphabet."""
    rules = read_suffix_rules(aff_path)
    stems = read_stems(dic_path)
    taken = {}
    for word, _ in stems:
        if re.fullmatch(r"[а-яёА-ЯЁ-]+", word) and word[0] != "-":
            taken.setdefault(normalise(word), (word, None))
    if len(taken) > count:
        keep = sorted(taken, key=lambda key: (zlib.crc32(key.encode()), key))[:count]
        taken = {key: taken[key] for key in keep}
    forms = []
    for word, flags in stems:
        if word[0].isupper():
            continue  # proper names: their forms would be capitalised too
        for form in forms_of(word, flags, rules):
            key = normalise(form)
            if key not in taken:
                forms.append((zlib.crc32(key.encode()), key, form, word))
    forms.sort()
    for _, key, form, stem in forms:
        if len(taken) >= count:
            break
        taken.setdefault(key, (form, stem))
    if len(taken) < count:
        sys.exit(f"make_dictionaries: only {len(taken)} headwords could be made")
    return [(key,) + taken[key] for key in sorted(taken)]


# --- articles ------------------------------------------------------------------------------

LABELS = ["сущ., м.", "сущ., ж.", "сущ., ср.", "прил.", "глаг., несов.", "глаг., сов.",
          "нареч.", "мн.", "разг.", "книжн.", "устар.", "перен.", "спец."]
NOTES = ["Ср.", "Прям. и перен.", "Син.", "Ант.", "В знач. сущ.", "Ирон."]
CASES = ["род. п. ед. ч.", "дат. п. ед. ч.", "твор. п. ед. ч.", "предл. п. ед. ч.",
         "им. п. мн. ч.", "род. п. мн. ч.", "наст. вр.", "прош. вр.", "повел. накл."]


class Writer:
    """Sentences of dictionary prose from a fixed vocabulary and a fixed generator."""

    def __init__(self, vocabulary, seed):
        self.words = vocabulary
        self.rng = random.Random(seed)

    def below(self, n):
        return int(self.rng.random() * n)

    def phrase(self, low, high):
        n = low + self.below(high - low + 1)
        return " ".join(self.words[self.below(len(self.words))] for _ in range(n))

    def sentence(self):
        text = self.phrase(4, 14)
        return text[0].upper() + text[1:] + "."

    def size(self):
        u = self.rng.random()
        for share, low, high in SIZE_CLASSES:
            if u < share:
                return low + self.below(high - low)
            u -= share
        return SHORT[0] + self.below(SHORT[1] - SHORT[0])

    def article(self, spelling, characters, utf8_limit=None):
        parts = [spelling.upper(), ", <span class=\"zag\">", LABELS[self.below(len(LABELS))],
                 "</span> "]
        length = sum(len(p) for p in parts)
        sense = 0
        hidden = 0
        while length < characters:
            sense += 1
            piece = [f"<b>{sense}.</b> " if characters > 400 else "", self.sentence()]
            for _ in range(self.below(3)):
                piece.append(" <i>" + self.sentence() + "</i>")
            if self.below(6) == 0:
                piece.append(f" <span class=\"zag\">{NOTES[self.below(len(NOTES))]}</span> "
                             + self.phrase(1, 3) + ".")
            if characters > 2_000 and self.below(8) == 0:
                hidden += 1
                piece.append(f" <span class=\"line\" onclick=\"pod_cat('p{hidden}')\">"
                             f"Примеры</span><div id=\"p{hidden}\" style=\"display:none\">"
                             + " ".join("<i>" + self.sentence() + "</i>"
                                        for _ in range(2 + self.below(4))) + "</div>")
            text = "".join(piece)
            if characters > 2_000:
                text = "<p>" + text + "</p>"
            else:
                text += " "
            parts.append(text)
            length += len(text)
        result = "".join(parts).rstrip()
        if utf8_limit is not None:
            while len(result.encode("utf-8")) > utf8_limit:
                result = result[: result.rfind("<p>")]
        return result

    def form_article(self, spelling, stem):
        return (f"{spelling.upper()}, <span class=\"zag\">{CASES[self.below(len(CASES))]}"
                f" от</span> {stem.upper()}.")


def plain_text(article_html):
    """The article as a dictd dictionary holds it: the text without tags, breaks kept."""
    text = re.sub(r"</?p>|<div[^>]*>|</div>", "\n", article_html)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"\n+", "\n", html.unescape(text)).strip("\n")
    return text


def write_dictd(folder, name, short_name, entries):
    """entries: [(headword, text)] in index order."""
    os.makedirs(folder, exist_ok=True)
    offset = 0
    with open(os.path.join(folder, name + ".dict"), "wb") as data, \
            open(os.path.join(folder, name + ".index"), "w", encoding="utf-8") as index:
        header = [("00-database-short", short_name),
                  ("00-database-url", "https://lexmira.example/bench")]
        for headword, text in header + entries:
            body = (headword + "\n" + text + "\n").encode("utf-8")
            data.write(body)
            index.write(f"{headword}\t{b64(offset)}\t{b64(len(body))}\n")
            offset += len(body)


def make_large(args):
    words = headwords(args.dic, args.aff, args.count)
    vocabulary = sorted({spelling.lower() for _, spelling, stem in words if stem is None})
    writer = Writer(vocabulary, seed=20240614)
    # The giants: the first stems after GIANTS evenly spread positions.
    stem_positions = [i for i, (_, _, stem) in enumerate(words) if stem is None]
    giants = {next(i for i in stem_positions if i >= len(words) * (k + 1) // (GIANTS + 1))
              for k in range(GIANTS)}
    os.makedirs(args.out, exist_ok=True)
    entries = []
    longest = (0, "")
    with open(os.path.join(args.out, "large.txt"), "w", encoding="utf-8", newline="\n") as src:
        src.write("# Generated by bench/make_dictionaries.py; one entry per line.\n")
        for i, (key, spelling, stem) in enumerate(words):
            if stem is not None:
                article = writer.form_article(spelling, stem)
            elif i in giants:
                article = writer.article(spelling, GIANT_BYTES, utf8_limit=GIANT_BYTES)
            else:
                article = writer.article(spelling, writer.size())
            if len(article) > longest[0]:
                longest = (len(article), key)
            src.write(f"{key}\t{article}\n")
            entries.append((spelling.lower(), plain_text(article)))
    write_dictd(os.path.join(args.out, "dictd"), "lexbench",
                "Генерированный толковый словарь для замеров", entries)
    with open(os.path.join(args.out, "longest.txt"), "w", encoding="utf-8") as out:
        out.write(longest[1] + "\n")
    print(f"{len(words)} headwords; the longest article ({longest[0]} characters): {longest[1]}")


def make_from_dictd(args):
    base = args.index[: -len(".index")] if args.index.endswith(".index") else args.index
    if os.path.exists(base + ".dict"):
        with open(base + ".dict", "rb") as f:
            data = f.read()
    else:
        with gzip.open(base + ".dict.dz", "rb") as f:
            data = f.read()
    merged = {}
    with open(args.index, encoding="utf-8") as index:
        for line in index:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or fields[0].startswith("00-database") or \
                    fields[0].startswith("00database"):
                continue
            start, length = unb64(fields[1]), unb64(fields[2])
            text = data[start:start + length].decode("utf-8", "replace").strip("\n")
            key = normalise(fields[0].strip())
            if not key or "\t" in key or key.startswith("#"):
                continue
            first, _, rest = text.partition("\n")
            if normalise(first.strip()) != key:
                rest = "\n" + text
            body = html.escape(fields[0].strip().upper() + rest, quote=False)
            body = body.replace("\t", " ").replace("\n", "<br>")
            if key in merged:
                merged[key] += "<br><br>" + html.escape(text, quote=False).replace(
                    "\t", " ").replace("\n", "<br>")
            else:
                merged[key] = body
    os.makedirs(args.out, exist_ok=True)
    name = os.path.basename(base)
    with open(os.path.join(args.out, name + ".txt"), "w", encoding="utf-8", newline="\n") as src:
        src.write(f"# {name}, converted by bench/make_dictionaries.py\n")
        for key in sorted(merged):
            src.write(f"{key}\t{merged[key]}\n")
    print(f"{len(merged)} headwords from {args.index}")


def make_words(args):
    words = []
    with open(args.index, encoding="utf-8") as index:
        for line in index:
            word = line.split("\t", 1)[0]
            if re.fullmatch(r"[a-z]{2,}|[а-яё]{2,}", word) and not word.startswith("00"):
                words.append(word)
    step = max(1, len(words) // args.count)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write("".join(w + "\n" for w in words[::step][: args.count]))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    large = sub.add_parser("large")
    large.add_argument("out")
    large.add_argument("--count", type=int, default=200_000)
    large.add_argument("--dic", default="/usr/share/hunspell/ru_RU.dic")
    large.add_argument("--aff", default="/usr/share/hunspell/ru_RU.aff")
    large.set_defaults(run=make_large)
    dictd = sub.add_parser("dictd")
    dictd.add_argument("index")
    dictd.add_argument("out")
    dictd.set_defaults(run=make_from_dictd)
    words = sub.add_parser("words")
    words.add_argument("index")
    words.add_argument("out")
    words.add_argument("--count", type=int, default=2000)
    words.set_defaults(run=make_words)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
