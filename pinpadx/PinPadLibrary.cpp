/*
 * Binds the three PIN-pad functions at run time. Each public call fetches its pointer through
 * function(), which opens the library and looks the name up only when that has not been done yet,
 * then calls it. The handle and pointers are shared by all threads using the object.
 */
#include "PinPadLibrary.h"

#include <cstdlib>
#include <dlfcn.h>

namespace pinpadx {

namespace {
using PinBlockEncryptFn = short (*)(const char*, const char*, char*);
using CryptCardFn = short (*)(int, int, const char*, char*);
using DataProcessFn = short (*)(const char*, int, const char*, char*);
}  // namespace

DlPinPadLibrary::DlPinPadLibrary(std::string path) : m_path(std::move(path)) {}

DlPinPadLibrary::~DlPinPadLibrary() {
  if (m_handle) dlclose(m_handle);
}

void* DlPinPadLibrary::function(const char* name, void*& slot) {
  // The lock covers opening and lookup only; the library call itself happens after it is released.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (slot) return slot;
  if (!m_handle) {
    std::string file = m_path;
    if (file.empty()) {
      const char* env = std::getenv("PINPADX_PINPAD_LIB");
      file = env && *env ? env : "libzppin.so";
    }
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call.
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) throw PinPadLibraryMissing("PIN-pad library not found: " + file);
  }
  // The slot refers to the caller's member, so a found pointer is kept; a failed lookup leaves it
  // null and the next call searches again.
  slot = dlsym(m_handle, name);
  if (!slot) throw PinPadLibraryMissing(std::string("PIN-pad library lacks ") + name);
  return slot;
}

short DlPinPadLibrary::PinBlockEncrypt(const char* cardNo, const char* pass, char* block16) {
  auto fn = reinterpret_cast<PinBlockEncryptFn>(function("PinBlockEncrypt", m_pinBlockEncrypt));
  return fn(cardNo, pass, block16);
}

short DlPinPadLibrary::cryptCard(int one, int keyIndex, const char* track40, char* out40) {
  auto fn = reinterpret_cast<CryptCardFn>(function("cryptCard", m_cryptCard));
  return fn(one, keyIndex, track40, out40);
}

short DlPinPadLibrary::DataProcess(const char* ip, int port, const char* request, char* reply512) {
  auto fn = reinterpret_cast<DataProcessFn>(function("DataProcess", m_dataProcess));
  return fn(ip, port, request, reply512);
}

}  // namespace pinpadx
