#pragma once
// One GET over libcurl, with the options and time-outs of the form posts
// (defined beside them in xHttpPost.cpp): http and https only, no
// redirects, https peers verified, the posts' user agent. `ok` only for a
// 2xx status. Nothing of the answer is logged.
#include "sync/xHttpPost.h"

xHttpResult xHttpGet(const QString& url);
