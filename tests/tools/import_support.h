// Binary fixtures for the import tests, made here rather than committed: gzip and dictzip
// files, StarDict file sets and dictd index lines.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexmira::testing {

inline void AppendLe(std::string& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

inline void AppendBe(std::string& out, std::uint64_t value, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Raw deflate of the pieces, each ended by a full flush (so that each inflates on its own), the
// stream finished after the last; returns each piece's compressed size through sizes.
inline std::string Deflate(const std::vector<std::string_view>& pieces,
                           std::vector<std::size_t>* sizes = nullptr) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out;
  auto run = [&](std::string_view in, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    const std::size_t before = out.size();
    do {
      char buffer[4096];
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    return out.size() - before;
  };
  for (std::string_view piece : pieces) {
    const std::size_t size = run(piece, Z_FULL_FLUSH);
    if (sizes) sizes->push_back(size);
  }
  run({}, Z_FINISH);
  deflateEnd(&z);
  return out;
}

inline std::string GzipTrailer(std::string_view data) {
  std::string out;
  AppendLe(out,
           static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                            static_cast<uInt>(data.size()))),
           4);
  AppendLe(out, static_cast<std::uint32_t>(data.size()), 4);
  return out;
}

// A plain gzip member; flags may add a name (0x08), a comment (0x10) or a header CRC (0x02).
inline std::string Gzip(std::string_view data, std::uint8_t flags = 0) {
  std::string out = "\x1F\x8B\x08";
  out += static_cast<char>(flags);
  out += std::string("\0\0\0\0\0\x03", 6);
  if (flags & 0x08) out += std::string("name.txt\0", 9);
  if (flags & 0x10) out += std::string("a comment\0", 10);
  if (flags & 0x02) {
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    AppendLe(out, static_cast<std::uint32_t>(crc & 0xFFFF), 2);
  }
  out += Deflate({data});
  out += GzipTrailer(data);
  return out;
}

// The gzip header of a dictzip file with the given table.
inline std::string DictzipHeader(std::uint32_t chunk_length,
                                 const std::vector<std::size_t>& sizes) {
  std::string table;
  AppendLe(table, 1, 2);  // version
  AppendLe(table, chunk_length, 2);
  AppendLe(table, static_cast<std::uint32_t>(sizes.size()), 2);
  for (std::size_t size : sizes) AppendLe(table, static_cast<std::uint32_t>(size), 2);
  std::string extra = "RA";
  AppendLe(extra, static_cast<std::uint32_t>(table.size()), 2);
  extra += table;
  std::string out("\x1F\x8B\x08\x04\0\0\0\0\x02\x03", 10);
  AppendLe(out, static_cast<std::uint32_t>(extra.size()), 2);
  return out + extra;
}

// A dictzip file: the data in chunks of chunk_length bytes, each compressed on its own.
inline std::string Dictzip(std::string_view data, std::size_t chunk_length = 16) {
  std::vector<std::string_view> chunks;
  for (std::size_t at = 0; at < data.size(); at += chunk_length) {
    chunks.push_back(data.substr(at, chunk_length));
  }
  std::vector<std::size_t> sizes;
  const std::string deflated = Deflate(chunks, &sizes);
  return DictzipHeader(static_cast<std::uint32_t>(chunk_length), sizes) + deflated +
         GzipTrailer(data);
}

struct StarDictWord {
  std::string word;
  std::string data;  // the record's bytes in the .dict
};

struct StarDictFiles {
  std::string ifo;
  std::string idx;
  std::string dict;
};

// The words' records one after another in .dict, in the order given; extra_ifo lines (each
// ending with LF) follow the required ones.
inline StarDictFiles MakeStarDict(const std::vector<StarDictWord>& words,
                                  const std::string& extra_ifo = "sametypesequence=m\n",
                                  const std::string& version = "2.4.2", int offset_bits = 32) {
  StarDictFiles files;
  for (const StarDictWord& w : words) {
    files.idx += w.word;
    files.idx += '\0';
    AppendBe(files.idx, files.dict.size(), offset_bits / 8);
    AppendBe(files.idx, w.data.size(), 4);
    files.dict += w.data;
  }
  files.ifo = "StarDict's dict ifo file\nversion=" + version +
              "\nbookname=Пробный словарь\nwordcount=" + std::to_string(words.size()) +
              "\nidxfilesize=" + std::to_string(files.idx.size()) + "\n" + extra_ifo;
  if (offset_bits == 64) files.ifo += "idxoffsetbits=64\n";
  return files;
}

inline std::string Base64(std::uint64_t value) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % 64]);
    value /= 64;
  } while (value > 0);
  return out;
}

struct DictdEntry {
  std::string headword;
  std::string text;
};

struct DictdFiles {
  std::string index;
  std::string dict;
};

// The entries' texts one after another in .dict, each indexed by its headword.
inline DictdFiles MakeDictd(const std::vector<DictdEntry>& entries) {
  DictdFiles files;
  for (const DictdEntry& e : entries) {
    files.index +=
        e.headword + "\t" + Base64(files.dict.size()) + "\t" + Base64(e.text.size()) + "\n";
    files.dict += e.text;
  }
  return files;
}

}  // namespace lexmira::testing
