// Small file helpers used by every layer that writes files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace mv {

// Reads a whole file; false when it cannot be opened.
[[nodiscard]] bool read_text_file(const std::filesystem::path& path, std::string& out);

// A file written in pieces into a temporary file in the target's folder; commit() flushes it
// and renames it over the target, so a crash or a full disk never leaves a half-written file in
// place of a good one. Without commit() the temporary file is removed. Failures throw
// std::runtime_error naming the file (the previous file stays untouched).
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void append(std::string_view data);
  void commit();

 private:
  [[noreturn]] void fail(const char* what);
  std::filesystem::path path_;
  std::filesystem::path tmp_;
  UniqueFd fd_;
  bool done_ = false;  // renamed over the target, or failed and cleaned up
};

// The whole of data through an AtomicFileWriter.
void write_file_atomic(const std::filesystem::path& path, std::string_view data);

}  // namespace mv
