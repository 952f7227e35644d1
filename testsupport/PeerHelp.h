#pragma once
// The first line of a peer program's main: with --help (or -h) anywhere in
// its arguments it prints its usage to the standard output and ends with 0,
// before it makes its Qt application, so it answers without a display.
//
//   int main(int argc, char** argv) {
//     if (odtest::peerHelp(argc, argv, kUsage)) return 0;
//     QApplication app(argc, argv);
#include <cstdio>
#include <cstring>

namespace odtest {

inline bool peerHelp(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return true;
    }
  return false;
}

}  // namespace odtest
