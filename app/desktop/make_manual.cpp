// Writes the manual page: its template with the synopsis and the options put in from the
// program's table of options, the one that --help is made from.
// Usage: make_manual TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Options.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_manual TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_manual: cannot read %s\n", argv[1]);
    return 1;
  }
  const struct {
    const char* marker;
    std::string text;
  } parts[] = {{".\\\" SYNOPSIS-LINES", app::ManualSynopsis()}, {".\\\" OPTION-LINES", app::ManualOptions()}};
  std::ostringstream out;
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    bool replaced = false;
    for (const auto& p : parts)
      if (line == p.marker) {
        out << p.text;
        replaced = true;
        ++found;
      }
    if (!replaced) out << line << '\n';
  }
  if (found != 2) {
    std::fprintf(stderr,
                 "make_manual: %s: expected the lines '.\\\" SYNOPSIS-LINES' and '.\\\" OPTION-LINES' once each\n",
                 argv[1]);
    return 1;
  }
  std::ofstream file(argv[2], std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::fprintf(stderr, "make_manual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
