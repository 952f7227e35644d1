#pragma once
// The exchange log: one file opened for appending, each entry
// "[YYYY-MM-DD HH:MM:SS] " + text (at most 4,096 bytes) + CR LF, written
// at once. Texts are CP949. Frames are logged masked (maskFrame).

#include <string>
#include <string_view>
#include <vector>

namespace rcptauth {

class AuthLog {
 public:
  AuthLog() = default;
  ~AuthLog();
  AuthLog(const AuthLog&) = delete;
  AuthLog& operator=(const AuthLog&) = delete;

  // With sw 0: returns 1 and changes nothing. Otherwise "\" becomes "/",
  // the open log is closed, the folder and its missing parents are made
  // and the file is opened for appending (created with mode 0600).
  // Returns 1, or -1 (and no log open) for a path without a folder, a
  // drive prefix ("C:"), or a folder or file that cannot be made.
  int open(int sw, std::string_view path);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

  // One entry; nothing when no log is open.
  void write(std::string_view text) const;

 private:
  int m_fd = -1;
  std::string m_path;
};

// What a logged frame is: an approval-type body (request, answer, cancel,
// cancel answer), or an open body (the merchant check), which holds no
// buyer's identity.
enum class FrameLayout { Approval, Open };

// Where a frame's identity fields lie: [from, to) byte ranges of the area,
// for a body that begins at byte `bodyAt` of the area (0 for a body read
// or sent alone, 20 when the header and the body were read in one piece).
// The one place that knows the offsets of the buyer's identity (body bytes
// 91-110) and the point identity (140-152).
struct FieldSpan {
  std::size_t from, to;
};
std::vector<FieldSpan> identityFields(FrameLayout layout, std::size_t bodyAt = 0);

// An area as it may be logged: in each identity field every digit but the
// last four shows "*". A field the area holds only in part shows no digit
// at all (its last four are not there to keep).
std::string maskForLog(std::string_view area, FrameLayout layout, std::size_t bodyAt = 0);

// An approval-type body as it may be logged (maskForLog of a body alone).
std::string maskFrame(std::string_view frame);

}  // namespace rcptauth
