#pragma once
// Where a test finds what it reads and what it starts: the fixtures, golden
// files and templates of the source tree and the peer programs and libraries
// of the build folder, named by their place below the tree's or the build
// folder's top. od_test_paths (top CMakeLists.txt) gives the test sources
// such names (ORDERS_PEER, ORDERS_FIXTURES, ...) as calls of these, so no
// compile command holds the folder the tree was checked out in: a clone at
// another place takes every compile but that of TestPaths.cpp from the
// compiler cache.

namespace odtest {

// A file or folder of the source tree by its path below the top
// ("templates", "orders/tests/fixtures"). The text lives as long as the program.
const char* sourcePath(const char* relative);

// A file the build made, by its path below the build folder
// ("orders/orders_peer"). The text lives as long as the program.
const char* buildPath(const char* relative);

}  // namespace odtest
