#include "PinPadLibrary.h"

#include <cstdlib>
#include <dlfcn.h>

namespace pinpadx {

namespace {
using PinBlockEncryptFn = short (*)(const char*, const char*, char*);
using CryptCardFn = short (*)(int, int, const char*, char*);
using DataProcessFn = short (*)(const char*, int, const char*, char*);
}  // namespace

DlPinPadLibrary::DlPinPadLibrary(std::string path) : path_(std::move(path)) {}

DlPinPadLibrary::~DlPinPadLibrary() {
  if (handle_) dlclose(handle_);
}

void* DlPinPadLibrary::function(const char* name, void*& slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot) return slot;
  if (!handle_) {
    std::string file = path_;
    if (file.empty()) {
      const char* env = std::getenv("PINPADX_PINPAD_LIB");
      file = env && *env ? env : "libzppin.so";
    }
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw PinPadLibraryMissing("PIN-pad library not found: " + file);
  }
  slot = dlsym(handle_, name);
  if (!slot) throw PinPadLibraryMissing(std::string("PIN-pad library lacks ") + name);
  return slot;
}

short DlPinPadLibrary::PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) {
  auto fn = reinterpret_cast<PinBlockEncryptFn>(function("PinBlockEncrypt", pinBlockEncrypt_));
  return fn(cardNo, pass, block16);
}

short DlPinPadLibrary::cryptCard(int one, int keyIndex, const char* track40, char* out40) {
  auto fn = reinterpret_cast<CryptCardFn>(function("cryptCard", cryptCard_));
  return fn(one, keyIndex, track40, out40);
}

short DlPinPadLibrary::DataProcess(const char* ip, int port, const char* request, char* reply512) {
  auto fn = reinterpret_cast<DataProcessFn>(function("DataProcess", dataProcess_));
  return fn(ip, port, request, reply512);
}

}  // namespace pinpadx
