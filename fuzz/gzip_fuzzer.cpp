// The gzip and dictzip reader on outside bytes: a damaged header, table or stream is refused
// with a message naming the file; what it inflates is whole (its checksum held).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tools/compile/gzip_stream.h"
#include "tools/compile/source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    lexmira::GunzipBytes(lexmira::fuzz::Bytes(data, size), "data.gz");
  } catch (const lexmira::ECompileError& e) {
    lexmira::fuzz::Require(e.Message().find("data.gz") != std::string::npos,
                           "a refusal names its file");
  }
  return 0;
}
