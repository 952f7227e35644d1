#pragma once
// Writes a backup archive: every entry deflated and enciphered with AES-256
// (the WinZip AE-2 layout that libzip, 7-Zip and the restore read), names
// in UTF-8 with the language flag when they are not plain ASCII, each
// entry with its file's time; ZIP64 records where sizes or offsets need
// them.
//
// The work is spread over a few threads: each file is cut into pieces of
// 1 MB that are deflated side by side (each piece primed with the 32 KB
// before it, so the entry stays one deflate stream and shrinks as far as
// when deflated whole); the calling thread reads the files, enciphers the
// deflated pieces in archive order and writes them. Each entry has its own
// salt and keys. An entry's bytes come from its file, from a descriptor
// its opener gives (a table's moment kept in a file without a name) or,
// when it has a loader, from memory. The archive file is locked (flock) while it is written, so
// that a sweep of what killed runs left behind passes it by.
//
//   std::vector<BackupZipFile> files = {{"DQM.DBF", "/data/DQM.DBF", time}, ...};
//   if (!xWriteBackupZip(partPath, files, password, &why)) ...  // nothing left at partPath
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

// The bytes of an entry held in memory.
struct BackupZipBytes {
  std::shared_ptr<char[]> data;
  size_t size = 0;
};

struct BackupZipFile {
  QString name;    // in the archive: relative, "/" between folders
  QString source;  // the file read; one gone when the writer comes to it is left out
  QDateTime time;  // kept in the archive
  // When set, the entry's bytes come from it rather than from `source`. It
  // is called from the calling thread when the writer comes to the entry;
  // false leaves the entry out, and an exception fails the archive with
  // its text.
  std::function<bool(BackupZipBytes*)> load{};
  // When set (and `load` is not), the entry's bytes are read from the start
  // of the descriptor it returns, which the writer closes; it is called
  // from the calling thread when the writer comes to the entry. -1 leaves
  // the entry out; an exception fails the archive with its text.
  std::function<int()> open{};
  uint64_t size = 0;  // what a loaded or opened entry is expected to hold (the progress)
};

struct BackupZipOptions {
  int level = 6;    // deflate level
  int threads = 0;  // deflating threads; 0: up to 4, as the machine has cores
  // Share of the input written so far (0..1), from the calling thread.
  std::function<void(double)> progress;
  // Called by a deflating thread before each piece (entry index): where a
  // test makes a worker fail.
  std::function<void(size_t)> beforePiece;
  // When set, the finished archive takes this name (replacing a file
  // there) before its lock is let go.
  QString renameTo;
  // Called just before that rename: where a test stops the run.
  std::function<void()> beforeRename;
};

// Writes a new archive at `path` (an older file there is replaced). False
// with `why` on any failure, also one a deflating thread meets or a
// callback throws; then nothing is left at `path`.
bool xWriteBackupZip(const QString& path, const std::vector<BackupZipFile>& files, const QString& password,
                     QString* why = nullptr, const BackupZipOptions& options = {});

// The AES-256 of one archive entry: keys derived from the password and the
// entry's own salt (PBKDF2-HMAC-SHA1, 1000 rounds), the entry's bytes in
// counter mode (little-endian counter from 1), authenticated by HMAC-SHA1
// over the enciphered bytes. The archive holds salt, the two check bytes,
// the enciphered data and the first 10 bytes of the HMAC.
struct xZipAesKeys {
  unsigned char salt[16] = {};
  unsigned char derived[32 + 32 + 2] = {};
  const unsigned char* aes() const { return derived; }
  const unsigned char* mac() const { return derived + 32; }
  const unsigned char* check() const { return derived + 64; }
};
// Fills `derived` from the password and `salt`: with the processor's SHA
// extensions where it has them, unless `shaExtensions` is false.
bool xZipAesDerive(const std::string& password, xZipAesKeys* keys, bool shaExtensions = true);
// The same for `n` entries' keys at once: four side by side in the wide
// registers (AVX-512) where the processor has them, unless `wide` is false.
bool xZipAesDeriveMany(const std::string& password, xZipAesKeys* const* keys, size_t n, bool wide = true);
// Which of the derivation's faster paths this processor runs (the portable
// one runs everywhere): what a test of the paths can try here and what it
// has to leave out.
struct xZipAesPaths {
  bool shaExtensions = false;
  bool wide = false;  // AVX-512
};
xZipAesPaths xZipAesPathsHere();

class xZipAesCipher {
 public:
  static constexpr size_t kMac = 10;
  xZipAesCipher();
  ~xZipAesCipher();
  xZipAesCipher(const xZipAesCipher&) = delete;
  xZipAesCipher& operator=(const xZipAesCipher&) = delete;
  bool start(const xZipAesKeys& keys);
  // The entry's next bytes, in place.
  bool encrypt(char* data, size_t n);
  bool decrypt(char* data, size_t n);
  // The stored part of the HMAC of every enciphered byte so far.
  bool finish(unsigned char out[kMac]);

 private:
  static constexpr size_t kBlocks = 4096;
  void reset();
  bool crypt(unsigned char* p, size_t n);
  EVP_CIPHER_CTX* m_aes = nullptr;
  EVP_MAC* m_mac = nullptr;
  EVP_MAC_CTX* m_macCtx = nullptr;
  uint64_t m_counter = 1;
  size_t m_spare = 0;
  unsigned char m_stream[16] = {};
  unsigned char m_counters[16 * kBlocks];
  unsigned char m_keys[16 * kBlocks];
};
