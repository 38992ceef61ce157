// The dictd reader on outside bytes: the input holds the .index and the .dict between a
// separator line.
#include <cstddef>
#include <cstdint>

#include "fuzz/import_fuzz.h"
#include "tools/compile/dictd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = lexmira::fuzz::Parts(lexmira::fuzz::Bytes(data, size), 2);
  lexmira::fuzz::CheckImport([&] { return lexmira::ReadDictdBytes(parts[0], parts[1]); }, "test.");
  return 0;
}
