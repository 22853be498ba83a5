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
  return !f.bad();
}

void write_file_atomic(const std::filesystem::path& path, std::string_view data) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  auto tmp = path;
  tmp += ".tmp" + std::to_string(rng() % 1000000000ULL);
  auto fail = [&](const char* what) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(err));
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create");
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fail("cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  bool synced = ::fsync(fd) == 0;
  int sync_err = errno;
  if (::close(fd) != 0 || !synced) {
    if (!synced) errno = sync_err;
    fail("cannot flush");
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot replace");
}

}  // namespace mv
