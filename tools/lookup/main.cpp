// lexmira-lookup: looks words up in a dictionary data folder as the viewer does.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/lookup/lookup_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return lexmira::RunLookupTool(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // The tool's own errors are reported inside; this is what the platform itself throws.
    std::cout.flush();
    std::cerr << "lexmira-lookup: " << e.what() << "\n";
    return 1;
  }
}
