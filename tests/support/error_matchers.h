// Matchers for the system's errors, for EXPECT_THAT on a call:
//   EXPECT_THAT([&] { StrToInt(u"x"); }, ThrowsMessage<EConvertError>(StrEq("...")));
#pragma once

#include <gmock/gmock.h>

#include <string>

namespace lexmira::testing {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// A file error's message: the text that names the file, then a reason of the system's.
inline auto NamesFileWithReason(const std::string& prefix) {
  return ::testing::AllOf(StartsWith(prefix), ::testing::SizeIs(::testing::Gt(prefix.size())));
}

}  // namespace lexmira::testing
