/*
 * Asks whether others hold a table's usage lock, through a read-only descriptor opened just for
 * the question.
 */
#include <fcntl.h>
#include <unistd.h>

#include "FileIo.h"
#include "Lock.h"
#include "Table.h"

namespace xbase {

bool tableInUse(const std::string& path0) {
  const std::string path = resolvePath(path0);
  int fd = openNoAtime(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool used = false;
  try {
    // If this throws, `used` stays false and the descriptor still gets closed.
    used = lock::heldByOthers(fd, lock::kUsage, true, path);
  } catch (...) {
  }
  ::close(fd);
  return used;
}

}  // namespace xbase
