/*
 * Opens libcurl at run time and collects the addresses of its functions in one static table,
 * through which the wrappers in xcurl call. api() runs load() once and keeps the answer, so a
 * failure stays null and is not tried again.
 */
#include "sync/xCurl.h"

#include <dlfcn.h>

#include <atomic>

namespace xcurl {

namespace {

std::atomic<bool> g_loaded{false};

template <typename F>
bool take(void* lib, const char* name, F& to) {
  // The untyped address takes the type of the member it is stored in; the first null ends the &&
  // chain in load().
  to = reinterpret_cast<F>(dlsym(lib, name));
  return to != nullptr;
}

const Api* load() {
  // Local: its names do not take part in resolving anyone else's.
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static Api a{};
  const bool whole = take(lib, "curl_global_init", a.global_init) && take(lib, "curl_easy_init", a.easy_init) &&
                     take(lib, "curl_easy_setopt", a.easy_setopt) && take(lib, "curl_easy_perform", a.easy_perform) &&
                     take(lib, "curl_easy_getinfo", a.easy_getinfo) && take(lib, "curl_easy_cleanup", a.easy_cleanup) &&
                     take(lib, "curl_easy_strerror", a.easy_strerror) &&
                     take(lib, "curl_slist_append", a.slist_append) &&
                     take(lib, "curl_slist_free_all", a.slist_free_all) && take(lib, "curl_mime_init", a.mime_init) &&
                     take(lib, "curl_mime_addpart", a.mime_addpart) && take(lib, "curl_mime_name", a.mime_name) &&
                     take(lib, "curl_mime_data", a.mime_data) && take(lib, "curl_mime_filename", a.mime_filename) &&
                     take(lib, "curl_mime_type", a.mime_type) && take(lib, "curl_mime_free", a.mime_free);
  if (!whole) return nullptr;  // the library stays loaded; nothing calls it
  // Set last, so loaded() turns true only with a complete table.
  g_loaded = true;
  return &a;
}

}  // namespace

const Api* api() {
  static const Api* a = load();  // once, also between threads
  return a;
}

// Reads the flag alone, so asking does not load the library.
bool loaded() { return g_loaded; }

}  // namespace xcurl
