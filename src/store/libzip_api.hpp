// libzip's functions, resolved when a zip archive is first made or read, so commands and a
// program start that never touch an archive do not load it.
#pragma once

#include <zip.h>

namespace mv::store {

// One list of names, wrapped by hand.
// clang-format off
#define MV_LIBZIP_FUNCTIONS(X)                                                                  \
  X(zip_open) X(zip_close) X(zip_discard) X(zip_strerror) X(zip_error_init_with_code)           \
  X(zip_error_strerror) X(zip_error_fini) X(zip_file_get_external_attributes) X(zip_source_file) \
  X(zip_source_free) X(zip_file_add) X(zip_set_file_compression) X(zip_get_num_entries)         \
  X(zip_get_name) X(zip_fopen_index) X(zip_stat_index) X(zip_fread) X(zip_fclose)
// clang-format on

struct LibzipApi {
#define MV_LIBZIP_MEMBER(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses): a declarator
  MV_LIBZIP_FUNCTIONS(MV_LIBZIP_MEMBER)
#undef MV_LIBZIP_MEMBER
};

// Loads libzip on the first call; throws std::runtime_error when it cannot be loaded.
const LibzipApi& libzip();

}  // namespace mv::store
