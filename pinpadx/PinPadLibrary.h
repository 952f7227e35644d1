#pragma once
// The outside PIN-pad library as PinPadX sees it: three C functions, found
// at run time.
//
// DlPinPadLibrary opens $PINPADX_PINPAD_LIB, else "libzppin.so" through the
// loader's search path, on the first call of any function, and looks each
// function up on its first call. A library or function that cannot be found
// throws PinPadLibraryMissing (the method then gives -999); the next call
// tries again.

#include <mutex>
#include <stdexcept>
#include <string>

namespace pinpadx {

class PinPadLibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PinPadLibrary {
 public:
  virtual ~PinPadLibrary() = default;
  // cardNo and pass are NUL-terminated CP949; block16 holds 16 bytes.
  virtual short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) = 0;
  // track40 and out40 hold 40 bytes each.
  virtual short cryptCard(int one, int keyIndex, const char* track40, char* out40) = 0;
  // request is NUL-terminated; reply512 holds 512 bytes.
  virtual short DataProcess(const char* ip, int port, const char* request, char* reply512) = 0;
};

class DlPinPadLibrary final : public PinPadLibrary {
 public:
  // An empty path means $PINPADX_PINPAD_LIB, else "libzppin.so".
  explicit DlPinPadLibrary(std::string path = {});
  ~DlPinPadLibrary() override;
  DlPinPadLibrary(const DlPinPadLibrary&) = delete;
  DlPinPadLibrary& operator=(const DlPinPadLibrary&) = delete;

  short PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) override;
  short cryptCard(int one, int keyIndex, const char* track40, char* out40) override;
  short DataProcess(const char* ip, int port, const char* request, char* reply512) override;

 private:
  void* function(const char* name, void*& slot);

  std::mutex m_mutex;
  std::string m_path;
  void* m_handle = nullptr;
  void* m_pinBlockEncrypt = nullptr;
  void* m_cryptCard = nullptr;
  void* m_dataProcess = nullptr;
};

}  // namespace pinpadx
