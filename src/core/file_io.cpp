/*
 * Provides a whole-file reader, and a writer that stages output in a randomly named sibling
 * temporary file, then fsyncs it and renames it over the target. The writer's done_ flag decides
 * whether the destructor unlinks the temporary file, and fail() cleans up and throws using the
 * saved errno. The order of calls is construct, append any number of times, then commit once.
 */
#include "core/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace mv {

bool read_text_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  // Reading to end of file sets failbit, so only badbit counts as a read error.
  return !f.bad();
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path) : path_(std::move(path)) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  tmp_ = path_;
  // The random suffix plus O_EXCL keeps two writers to the same target from sharing a temporary
  // file; a name clash throws instead.
  tmp_ += ".tmp" + std::to_string(rng() % 1000000000ULL);
  fd_.reset(::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd_) {
    done_ = true;  // nothing was created
    fail("cannot create");
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) ::unlink(tmp_.c_str());
}

void AtomicFileWriter::fail(const char* what) {
  // errno is saved first because closing the descriptor and unlinking can overwrite it.
  const int err = errno;
  fd_.reset();
  if (!done_) ::unlink(tmp_.c_str());
  done_ = true;
  throw std::runtime_error(std::string(what) + " " + path_.string() + ": " + std::strerror(err));
}

void AtomicFileWriter::append(std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void AtomicFileWriter::commit() {
  if (::fsync(fd_.get()) != 0 || !fd_.close()) fail("cannot flush");
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) fail("cannot replace");
  done_ = true;
}

void write_file_atomic(const std::filesystem::path& path, std::string_view data) {
  AtomicFileWriter out(path);
  out.append(data);
  out.commit();
}

}  // namespace mv
