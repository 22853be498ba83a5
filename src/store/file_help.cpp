/*
 * Small file helpers for the logfiles tree: JSON and text files resolved inside a folder, copies
 * and moves that never leave a half-written target, folder removal, chunked reading with progress,
 * and a size formatter. Names are joined to the folder unless absolute, and user-given target
 * names must be single path components. Copies write to a hidden temporary file next to the
 * target, sync it, and then rename or link it into place, so a target only ever appears complete.
 */
#include "store/file_help.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "core/unique_fd.hpp"
#include "store/logfile_layout.hpp"

namespace mv::store {
namespace fs = std::filesystem;
namespace {

// A relative name inside the folder, the name itself otherwise.
std::string in_folder(const std::string& filename, const std::string& folder) {
  if (folder.empty() || fs::path(path_normalize(filename)).is_absolute()) return path_normalize(filename);
  return path_join({folder, filename});
}

std::string with_ext(std::string name, const char* ext) {
  if (!name.ends_with(ext)) name += ext;
  return name;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

std::string target_of(const std::string& source, const std::string& target_folder,
                      const std::optional<std::string>& new_name) {
  std::string name = new_name ? *new_name : fs::path(path_normalize(source)).filename().string();
  return path_join({target_folder, checked_component(name, "file name")});
}

}  // namespace

void store_json(const Value& data, std::string filename, const std::string& folder, bool compact, bool ascii_only) {
  std::string path = in_folder(with_ext(std::move(filename), ".json"), folder);
  JsonStyle style;
  // Compact output has no indent and keeps the key order; otherwise the output has a four-space
  // indent and sorted keys.
  style.indent = compact ? -1 : 4;
  style.sort_keys = !compact;
  style.ensure_ascii = ascii_only;
  write_file_atomic(path, json_dump(data, style));
}

Value load_json(std::string filename, const std::string& folder) {
  std::string path = in_folder(with_ext(std::move(filename), ".json"), folder);
  if (!exists(path)) {
    cprint(fmt::format("load_json: File not found - '{}'", path));
    // A missing file gives an empty dictionary rather than an error, so update_json can start from
    // nothing.
    return Value(Dict{});
  }
  return json_load_file(path);
}

void update_json(const Dict& new_entries, std::string filename, const std::string& folder) {
  Value v = load_json(filename, folder);
  // Any non-dictionary content is discarded. New entries overwrite keys already present, and all
  // other keys are kept.
  if (!v.is_dict()) v = Value(Dict{});
  for (const auto& [k, val] : new_entries) v.as_dict().set(k, val);
  store_json(v, std::move(filename), folder);
}

bool exits_json(std::string filename, const std::string& folder) {
  return exists(in_folder(with_ext(std::move(filename), ".json"), folder));
}

void store_txt(const std::string& text, std::string filename, const std::string& folder) {
  // The extension is added only when the final name has no dot: "notes" becomes "notes.txt", while
  // "v1.2" is kept as it is.
  if (fs::path(filename).filename().string().find('.') == std::string::npos) filename += ".txt";
  write_file_atomic(in_folder(filename, folder), text + "\n");
}

std::string load_txt(std::string filename, const std::string& folder) {
  if (fs::path(filename).filename().string().find('.') == std::string::npos) filename += ".txt";
  std::string out;
  // A failed read returns an empty string, the same result as an empty file.
  if (!read_text_file(in_folder(filename, folder), out)) return {};
  return out;
}

std::optional<std::string> file_copy_progress(const std::string& source, const std::string& target_folder,
                                              bool overwrite, const std::optional<std::string>& new_name,
                                              const ProgressCallback& callback, std::size_t chunk_size) {
  const std::string target = target_of(source, target_folder, new_name);
  // When overwrite is off and the target exists, the call gives nothing before the source is even
  // opened.
  if (!overwrite && exists(target)) return std::nullopt;
  const UniqueFd in(::open(path_normalize(source).c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) throw std::runtime_error(fmt::format("cannot open {}: {}", source, std::strerror(errno)));
  const std::uint64_t total = fs::file_size(path_normalize(source));
  // One generator per thread is seeded once, so concurrent copies to the same target rarely pick
  // the same temporary name. O_EXCL below makes a clash fail rather than share a file.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // A hidden name, so a copy cut short never looks like a log's file.
  const fs::path target_path(target);
  const std::string tmp =
      (target_path.parent_path() / fmt::format(".{}.tmp{:09}", target_path.filename().string(), rng() % 1000000000ULL))
          .string();
  UniqueFd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out) throw std::runtime_error(fmt::format("cannot create {}: {}", tmp, std::strerror(errno)));
  auto fail = [&](const char* what) {
    // The message is built before unlink, which could change errno.
    std::string msg = fmt::format("{} {}: {}", what, target, std::strerror(errno));
    ::unlink(tmp.c_str());
    throw std::runtime_error(msg);
  };
  const std::size_t chunk = std::max<std::size_t>(chunk_size, 1);
  std::vector<char> buf;  // only when the kernel cannot copy between the two files itself
  std::uint64_t done = 0;
  for (;;) {
    ssize_t n = -1;
    if (buf.empty()) {
      n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, chunk, 0);
      // The kernel copy is abandoned for read and write only when its very first call is refused.
      // Once bytes have gone that way, an error is fatal.
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && done == 0) {
        buf.resize(chunk);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("cannot copy to");
    } else {
      n = ::read(in.get(), buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("cannot read for");
      for (ssize_t off = 0; off < n;) {
        ssize_t w = ::write(out.get(), buf.data() + off, static_cast<std::size_t>(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail("cannot write");
        off += w;
      }
    }
    // A zero-byte read or copy means end of file. After a buffered read, every byte has been
    // written in full before this point.
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
    // Progress is done over total; for example, 3 MiB of 4 MiB gives 0.75, and an empty source
    // reports 1.0.
    if (callback) callback(total ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
  }
  // The data reaches the disk before the name is switched, so a crash never leaves a target with
  // missing content.
  if (::fsync(out.get()) != 0 || !out.close()) fail("cannot flush");
  if (overwrite) {
    // rename replaces an existing target in one step.
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail("cannot replace");
  } else {
    // link() never replaces: a file that appeared at the target meanwhile stays as it is.
    // File systems without hard links fall back to a checked rename.
    if (::link(tmp.c_str(), target.c_str()) == 0) {
      ::unlink(tmp.c_str());
    } else if (errno == EEXIST || exists(target)) {
      ::unlink(tmp.c_str());
      return std::nullopt;
    } else if (::rename(tmp.c_str(), target.c_str()) != 0) {
      fail("cannot create");
    }
  }
  return target;
}

std::optional<std::string> file_copy(const std::string& source, const std::string& target_folder, bool overwrite,
                                     const std::optional<std::string>& new_name) {
  // Copies in 1 MiB chunks without progress, then carries the source's modification time over,
  // ignoring any failure to set it.
  auto target = file_copy_progress(source, target_folder, overwrite, new_name, {}, 1 << 20);
  if (target) {
    std::error_code ec;
    fs::last_write_time(*target, fs::last_write_time(path_normalize(source)), ec);
  }
  return target;
}

std::optional<std::string> file_move(const std::string& source, const std::string& target_folder, bool overwrite,
                                     const std::optional<std::string>& new_name) {
  const std::string target = target_of(source, target_folder, new_name);
  if (exists(target) && !overwrite) return std::nullopt;
  std::error_code ec;
  fs::rename(path_normalize(source), target, ec);  // replaces an existing target atomically
  // rename cannot work across file systems, so the copy goes to the same target name with
  // overwrite on; the check above has already applied the caller's overwrite choice.
  if (ec == std::errc::cross_device_link) {
    // The source goes only once its copy is complete.
    if (!file_copy(source, target_folder, true, fs::path(target).filename().string())) return std::nullopt;
    fs::remove(path_normalize(source));
  } else if (ec) {
    throw std::runtime_error(fmt::format("cannot move {} to {}: {}", source, target, ec.message()));
  }
  return target;
}

bool folder_move(const std::string& source, const std::string& target, bool overwrite) {
  const std::string dst = path_normalize(target);
  if (exists(dst)) {
    if (!overwrite) return false;
    // With overwrite, an existing target is removed with all its contents before the rename.
    // fs::rename throws on failure.
    fs::remove_all(dst);
  }
  fs::rename(path_normalize(source), dst);
  return true;
}

bool folder_move2(const std::string& source, const std::string& target_folder, bool overwrite,
                  const std::optional<std::string>& new_name) {
  return folder_move(source, target_of(source, target_folder, new_name), overwrite);
}

void folder_delete(const std::string& folder) {
  std::error_code ec;
  if (!fs::exists(path_normalize(folder), ec)) {
    cprint(fmt::format("folder_delete: Folder not found - '{}'", folder));
    return;
  }
  fs::remove_all(path_normalize(folder), ec);
  if (ec) cprint(fmt::format("folder_delete: cannot delete '{}': {}", folder, ec.message()));
}

void file_delete(const std::string& file) {
  std::error_code ec;
  // A missing file and a failed removal both print a line, told apart by the error text.
  if (!fs::remove(path_normalize(file), ec))
    cprint(
        fmt::format("file_delete: cannot delete '{}'{}", file, ec ? ": " + ec.message() : std::string(" (not found)")));
}

std::optional<std::vector<std::uint8_t>> load_file_bytes_progress(const std::string& file,
                                                                  const ProgressCallback& callback,
                                                                  std::size_t chunk_size) {
  const UniqueFd in(::open(path_normalize(file).c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return std::nullopt;
  std::error_code ec;
  const std::uint64_t total = fs::file_size(path_normalize(file), ec);
  std::vector<std::uint8_t> out;
  out.reserve(ec ? 0 : total);
  chunk_size = std::max<std::size_t>(chunk_size, 1);
  for (;;) {
    std::size_t at = out.size();
    // The buffer grows by one chunk per read and is cut back to the bytes actually read, so the
    // result never carries unread padding.
    out.resize(at + chunk_size);
    ssize_t n = ::read(in.get(), out.data() + at, chunk_size);
    if (n < 0 && errno == EINTR) {
      // An interrupted read drops the chunk again before retrying.
      out.resize(at);
      continue;
    }
    if (n < 0) return std::nullopt;
    out.resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
    // The fraction is capped at 1 in case the file grew after its size was taken.
    if (callback) callback(total ? std::min(1.0, static_cast<double>(out.size()) / static_cast<double>(total)) : 1.0);
  }
  return out;
}

std::string file_get_filesize_human(std::uint64_t size) {
  if (size < 1024) return fmt::format("{} bytes", size);
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double v = static_cast<double>(size);
  int u = -1;
  // Divides by 1024 until the value is below 1024 or the unit reaches EB: 1536 gives 1.50KB, and
  // 1048576 gives 1.00MB.
  while (v >= 1024 && u < 5) {
    v /= 1024;
    ++u;
  }
  return fmt::format("{:.2f}{}", v, units[u]);
}

}  // namespace mv::store
