// libcurl's functions, resolved when the first HTTP request is made: only the online
// declination query uses it, and libcurl pulls in TLS and many protocol libraries.
#pragma once

// The functions are called through pointers, so curl.h must not wrap them in its checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace mv::processing {

// One list of names, wrapped by hand.
// clang-format off
#define MV_LIBCURL_FUNCTIONS(X)                                                          \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform)         \
  X(curl_easy_getinfo) X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_easy_escape)   \
  X(curl_free)
// clang-format on

struct LibcurlApi {
#define MV_LIBCURL_MEMBER(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses): a declarator
  MV_LIBCURL_FUNCTIONS(MV_LIBCURL_MEMBER)
#undef MV_LIBCURL_MEMBER
};

// Loads libcurl and initialises it once on the first call; throws std::runtime_error when it
// cannot be loaded or initialised.
const LibcurlApi& libcurl();

}  // namespace mv::processing
