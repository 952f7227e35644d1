#pragma once
// The exchange log: one file opened for appending, each entry
// "[YYYY-MM-DD HH:MM:SS] " + text (at most 4,096 bytes) + CR LF, written
// at once. Texts are CP949. Frames are logged masked (maskFrame).

#include <string>
#include <string_view>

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
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // One entry; nothing when no log is open.
    void write(std::string_view text) const;

private:
    int fd_ = -1;
    std::string path_;
};

// An approval-type frame as it may be logged: in the identity (bytes
// 91-110) and the point identity (140-152) every digit but the last four of
// each field shows "*". Shorter frames (headers, open bodies) are kept.
std::string maskFrame(std::string_view frame);

} // namespace rcptauth
