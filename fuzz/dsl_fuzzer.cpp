// The DSL reader on outside bytes (any encoding, markup and card layout).
#include <cstddef>
#include <cstdint>

#include "fuzz/import_fuzz.h"
#include "tools/compile/dsl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = lexmira::fuzz::Bytes(data, size);
  lexmira::fuzz::CheckImport([&] { return lexmira::ReadDslBytes(bytes); }, "test.");
  return 0;
}
