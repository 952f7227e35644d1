#include "TestPaths.h"

#include <mutex>
#include <set>
#include <string>

// The only source compiled with the two folders (od_testpaths).
#ifndef OD_SOURCE_DIR
#error "OD_SOURCE_DIR is given by the build (testsupport/CMakeLists.txt)"
#endif
#ifndef OD_BINARY_DIR
#error "OD_BINARY_DIR is given by the build (testsupport/CMakeLists.txt)"
#endif

namespace odtest {
namespace {

// Every path handed out, kept for the program's life: the callers hold on to
// the text (a test's constants, a forked child's exec).
const char* kept(const char* top, const char* relative) {
  static std::mutex lock;
  static std::set<std::string> paths;
  std::string path = std::string(top) + '/' + relative;
  const std::lock_guard<std::mutex> hold(lock);
  return paths.insert(std::move(path)).first->c_str();
}

}  // namespace

const char* sourcePath(const char* relative) { return kept(OD_SOURCE_DIR, relative); }

const char* buildPath(const char* relative) { return kept(OD_BINARY_DIR, relative); }

}  // namespace odtest
