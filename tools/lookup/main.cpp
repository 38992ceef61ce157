// lexmira-lookup: looks words up in a dictionary data folder as the viewer does.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tools/lookup/lookup_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  lexmira::UseBinaryStandardStreams();
  std::vector<std::string> args = lexmira::Utf8Arguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());
  try {
    return lexmira::RunLookupTool(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // The tool's own errors are reported inside; this is what the platform itself throws.
    std::cout.flush();
    std::cerr << "lexmira-lookup: " << e.what() << "\n";
    return 1;
  }
}
