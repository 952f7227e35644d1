#pragma once
// libcurl, loaded when the first transfer asks for it instead of at the
// program's start: linked in, it brings some thirty libraries of its own
// (TLS, LDAP, SSH, Kerberos...) whose loading costs every start of OrderDesk
// and CallDesk tens of milliseconds and several megabytes, though most starts
// send nothing.
//
// The functions of libcurl's easy and MIME interfaces that the program uses,
// under the same names in namespace xcurl, with the same arguments and
// results. When the library cannot be loaded, easy_init() and mime_init()
// answer null (as libcurl does when it cannot make a handle), global_init()
// CURLE_FAILED_INIT, slist_append() null, and easy_strerror() a text saying
// that the library is missing; the rest are only ever called with a handle.
#include <curl/curl.h>

namespace xcurl {

struct Api {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  curl_mime* (*mime_init)(CURL*);
  curl_mimepart* (*mime_addpart)(curl_mime*);
  CURLcode (*mime_name)(curl_mimepart*, const char*);
  CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
  CURLcode (*mime_filename)(curl_mimepart*, const char*);
  CURLcode (*mime_type)(curl_mimepart*, const char*);
  void (*mime_free)(curl_mime*);
};

// The library's functions, loaded at the first call; null when libcurl
// (libcurl.so.4) or one of its functions is missing.
const Api* api();

// Whether libcurl is loaded now (it is not before the first transfer).
bool loaded();

inline CURLcode global_init(long flags) { return api() ? api()->global_init(flags) : CURLE_FAILED_INIT; }
inline CURL* easy_init() { return api() ? api()->easy_init() : nullptr; }
template <typename T>
CURLcode easy_setopt(CURL* h, CURLoption option, T value) {
  return api()->easy_setopt(h, option, value);
}
inline CURLcode easy_perform(CURL* h) { return api()->easy_perform(h); }
template <typename T>
CURLcode easy_getinfo(CURL* h, CURLINFO info, T out) {
  return api()->easy_getinfo(h, info, out);
}
inline void easy_cleanup(CURL* h) {
  if (h) api()->easy_cleanup(h);
}
inline const char* easy_strerror(CURLcode rc) {
  return api() ? api()->easy_strerror(rc) : "libcurl (libcurl.so.4) could not be loaded";
}
inline curl_slist* slist_append(curl_slist* list, const char* text) {
  return api() ? api()->slist_append(list, text) : nullptr;
}
inline void slist_free_all(curl_slist* list) {
  if (list) api()->slist_free_all(list);
}
inline curl_mime* mime_init(CURL* h) { return api() ? api()->mime_init(h) : nullptr; }
inline curl_mimepart* mime_addpart(curl_mime* m) { return api()->mime_addpart(m); }
inline CURLcode mime_name(curl_mimepart* p, const char* name) { return api()->mime_name(p, name); }
inline CURLcode mime_data(curl_mimepart* p, const char* data, size_t size) { return api()->mime_data(p, data, size); }
inline CURLcode mime_filename(curl_mimepart* p, const char* name) { return api()->mime_filename(p, name); }
inline CURLcode mime_type(curl_mimepart* p, const char* type) { return api()->mime_type(p, type); }
inline void mime_free(curl_mime* m) {
  if (m) api()->mime_free(m);
}

}  // namespace xcurl
