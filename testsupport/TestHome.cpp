/*
 * Gives each test its own folder through a GoogleTest listener: the start event makes it and names
 * it in g_home and the environment, the end event clears both. home() is therefore empty outside a
 * test, also while a suite's shared set-up runs.
 */
#include "TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace odtest {
namespace {

std::string g_home;

class HomeListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "odtest-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in tmpl.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a test folder");
    g_home = tmpl;
    setenv("ORDERDESK_HOME", g_home.c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const char* keep = std::getenv("ORDERDESK_KEEP_TEST_HOME");
    if (!(keep && *keep == '1')) {
      std::error_code ec;
      std::filesystem::remove_all(g_home, ec);
    }
    unsetenv("ORDERDESK_HOME");
    g_home.clear();
  }
};

}  // namespace

const std::string& home() { return g_home; }

std::string artefactDir() {
  const char* dir = std::getenv("TEST_BINARY_DIR");
  std::filesystem::path p = dir ? std::filesystem::path(dir) : std::filesystem::current_path();
  p /= "artefacts";
  std::filesystem::create_directories(p);
  return p.string();
}

// GoogleTest owns the appended listener and deletes it.
void installHomeListener() { ::testing::UnitTest::GetInstance()->listeners().Append(new HomeListener); }

}  // namespace odtest
