/*
 * Appends time-stamped entries to one log file and masks identity digits in frames meant for it.
 * Opening replaces any earlier log and creates missing folders; each entry then goes straight to
 * the descriptor. Writing does not mask anything itself, so callers pass frames through maskForLog
 * or maskFrame first. Those find the fields by byte offset and need to know the layout and where
 * the body begins.
 */
#include "AuthLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp949/cp949.h"

#include <cerrno>
#include <ctime>

namespace rcptauth {

namespace {

// Creates each prefix in turn: "/a/b" gives an empty part, which is skipped, then "/a" and "/a/b".
// EEXIST is accepted for plain files too, so the final stat checks that the whole path is a
// folder.
bool makeFolders(const std::string& folder) {
  std::string part;
  std::size_t pos = 0;
  while (pos <= folder.size()) {
    const auto next = folder.find('/', pos);
    const std::size_t end = next == std::string::npos ? folder.size() : next;
    part = folder.substr(0, end);
    pos = end + 1;
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Counts the digits first so that the last four can be kept: the ten digits "0101234567" become
// "******4567". Other bytes stay, and a field with four digits or fewer is unchanged.
void maskDigits(std::string& s, std::size_t from, std::size_t to) {
  if (s.size() < to) return;
  std::size_t digits = 0;
  for (std::size_t i = from; i < to; ++i)
    if (s[i] >= '0' && s[i] <= '9') ++digits;
  std::size_t seen = 0;
  for (std::size_t i = from; i < to && digits > 4; ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      if (seen + 4 < digits) s[i] = '*';
      ++seen;
    }
  }
}

}  // namespace

AuthLog::~AuthLog() { close(); }

void AuthLog::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

int AuthLog::open(int sw, std::string_view rawPath) {
  if (sw == 0) return 1;
  std::string path(rawPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  close();
  const auto slash = path.rfind('/');
  const bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (slash == std::string::npos || drive || slash + 1 == path.size()) return -1;
  // For a file directly under the root, the part before the slash is empty and must become "/".
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  if (!makeFolders(folder)) return -1;
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and O_APPEND
  // puts every write at the current end of the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // A file made earlier, by hand or by another program, becomes the
  // owner's only as well: the log holds the shop's exchanges.
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return -1;
  }
  m_fd = fd;
  m_path = path;
  return 1;
}

void AuthLog::write(std::string_view text) const {
  if (m_fd < 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S] ", &tm);
  std::string line(stamp);
  // The limit covers the text alone; the stamp and line end come on top.
  line.append(cp949::cut(text, 4096));
  line += "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
    // An interrupted write is retried and a short one continued. Any other failure drops the rest
    // of the entry, as callers get no result.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::vector<FieldSpan> identityFields(FrameLayout layout, std::size_t bodyAt) {
  if (layout != FrameLayout::Approval) return {};
  return {{bodyAt + 91, bodyAt + 111}, {bodyAt + 140, bodyAt + 153}};
}

std::string maskForLog(std::string_view area, FrameLayout layout, std::size_t bodyAt) {
  std::string s(area);
  for (const FieldSpan& f : identityFields(layout, bodyAt)) {
    if (f.from >= s.size()) continue;
    if (f.to <= s.size()) {
      maskDigits(s, f.from, f.to);
      continue;
    }
    // In a 100-byte area with the body at 0, the first field holds only bytes 91-99, so all its
    // digits are hidden; the second, from 140, is skipped.
    for (std::size_t i = f.from; i < s.size(); ++i)
      if (s[i] >= '0' && s[i] <= '9') s[i] = '*';
  }
  return s;
}

std::string maskFrame(std::string_view frame) { return maskForLog(frame, FrameLayout::Approval, 0); }

}  // namespace rcptauth
