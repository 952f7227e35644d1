#pragma once
// Every test gets a fresh, empty program folder in a temporary directory.
// ORDERDESK_HOME points at it while the test runs; it is removed afterwards
// (set ORDERDESK_KEEP_TEST_HOME=1 to keep it for a look).
#include <string>
#include <gtest/gtest.h>

namespace odtest {

// The current test's program folder (no trailing slash).
const std::string& home();

// Folder in the build tree where tests may leave artefacts worth a look
// (screenshots); survives the test.
std::string artefactDir();

// Installs the listener that creates and removes the per-test folder.
void installHomeListener();

}  // namespace odtest
