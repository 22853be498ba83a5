/*
 * Builds deflate zip archives of a folder tree and extracts them again, all through the libzip
 * function table that libzip() returns. zip_folder collects the regular files below the folder,
 * leaving out links, the archive itself, excluded extensions and filtered names. It sorts them and
 * adds each under its path relative to the folder's parent, then closes the archive. unzip walks
 * the entries in index order and writes only those that safe_entry_path, is_link_entry and
 * inside_without_links let through, reading each fully into memory first. A unique_ptr guard
 * discards the open archive on every exit of unzip and on any early exit of zip_folder.
 */
#include "store/zip_archive.hpp"

#include <sys/stat.h>
#include "store/libzip_api.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"

namespace mv::store {
namespace fs = std::filesystem;
namespace {

// Turns a libzip error code, as filled in by zip_open, into text. The message is copied into the
// string before the error struct is finalised, so the result outlives it.
std::string zip_error_text(int code) {
  zip_error_t err;
  libzip().zip_error_init_with_code(&err, code);
  std::string s = libzip().zip_error_strerror(&err);
  libzip().zip_error_fini(&err);
  return s;
}

// Only the last extension is compared, so for "a.tar.gz" only ".gz" counts. An entry in exts
// matches whether it is written as "gz" or ".gz", and a file without an extension is never
// excluded.
bool excluded(const fs::path& p, const std::vector<std::string>& exts) {
  std::string ext = p.extension().string();
  if (ext.empty()) return false;
  return std::any_of(exts.begin(), exts.end(), [&](const std::string& e) { return e == ext || "." + e == ext; });
}

// The entry's path when it stays inside the output folder: relative, without "..", "." or
// empty components and without a drive or backslash; nullopt otherwise.
std::optional<fs::path> safe_entry_path(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  fs::path rel;
  std::size_t pos = 0;
  // Splits the name on '/', where pos equal to size covers a trailing slash. For "run/./a//b.csv"
  // the parts are run, ., a, an empty part and b.csv, so rel becomes run/a/b.csv. A single ".."
  // part rejects the whole name.
  while (pos <= name.size()) {
    std::size_t slash = name.find('/', pos);
    std::string_view part = name.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") rel /= std::string(part);
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  // A name made only of '.' and slashes, such as "./", would target the output folder itself and
  // is refused.
  if (rel.empty()) return std::nullopt;
  return rel;
}

// Zip tools on Unix keep the file mode in the upper 16 bits of the external attributes. A link is
// therefore recognised only for entries whose host system is Unix, and an entry whose attributes
// cannot be read counts as no link.
bool is_link_entry(zip_t* za, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (libzip().zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0) return false;
  return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attr >> 16);
}

// True when every existing part of p below base is a real folder (no link leads elsewhere).
bool inside_without_links(const fs::path& base, const fs::path& rel) {
  // Walks from base downward with symlink_status, which does not follow links. The first component
  // that does not exist yet, or that gives an error, ends the check as true, since unzip creates
  // everything below it as plain folders.
  fs::path cur = base;
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    cur /= *it;
    std::error_code ec;
    auto st = fs::symlink_status(cur, ec);
    if (ec || st.type() == fs::file_type::not_found) return true;
    if (st.type() == fs::file_type::symlink) return false;
  }
  return true;
}

}  // namespace

// The trailing separator is dropped so that filename() and parent_path() name the folder itself
// and its parent. For "/data/run1/" the archive is "/data/run1.zip" and every entry starts with
// "run1/".
std::string zip_folder(const std::string& folder, const ZipOptions& opt) {
  fs::path dir = fs::absolute(path_normalize(folder)).lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();
  const fs::path parent = dir.parent_path();
  std::string name = opt.zip_name ? *opt.zip_name : dir.filename().string();
  // A zip_name without ".zip" gets the suffix added, so "logs" and "logs.zip" give the same
  // archive.
  if (!name.ends_with(".zip")) name += ".zip";
  const fs::path out = fs::path(opt.output_folder ? path_normalize(*opt.output_folder) : parent.string()) / name;

  int err = 0;
  // libzip writes into a temporary file beside the archive and renames it on close.
  zip_t* za = libzip().zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error(fmt::format("cannot create {}: {}", out.string(), zip_error_text(err)));
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, libzip().zip_discard);
  std::vector<fs::path> files;
  // The iterator does not descend into linked folders by default, and linked files are skipped
  // here. The archive may lie inside the folder when output_folder points there, so it is left out
  // by comparing absolute paths.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || it->is_symlink()) continue;
    const fs::path& p = it->path();
    if (fs::absolute(p) == fs::absolute(out)) continue;
    if (excluded(p, opt.excluded_extensions)) continue;
    if (opt.filter && !opt.filter(p.filename().string())) continue;
    files.push_back(p);
  }
  // Sorting makes the order of entries independent of the order in which the directory is walked.
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    std::string entry = p.lexically_relative(parent).generic_string();
    zip_source_t* src = libzip().zip_source_file(za, p.c_str(), 0, -1);
    if (!src) throw std::runtime_error(fmt::format("cannot read {}: {}", p.string(), libzip().zip_strerror(za)));
    // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing. When the add fails,
    // libzip leaves the source with the caller, which is why it is freed before the throw.
    zip_int64_t idx = libzip().zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      libzip().zip_source_free(src);
      throw std::runtime_error(fmt::format("cannot add {}: {}", entry, libzip().zip_strerror(za)));
    }
    // Compression flags of 0 select libzip's default deflate level.
    libzip().zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
  }
  // libzip reads and compresses the files only in zip_close, so a read error in any file surfaces
  // here.
  if (libzip().zip_close(za) != 0)
    throw std::runtime_error(fmt::format("cannot write {}: {}", out.string(), libzip().zip_strerror(za)));
  static_cast<void>(guard.release());  // closed: nothing left for the guard to discard
  return out.string();
}

// A missing archive gives nullopt and leaves the output folder untouched; any other failure to
// open throws.
std::optional<std::string> unzip(const std::string& archive, const std::optional<std::string>& output_folder) {
  const fs::path arc(path_normalize(archive));
  std::error_code ec;
  if (!fs::is_regular_file(arc, ec)) return std::nullopt;
  const fs::path out = output_folder ? fs::path(path_normalize(*output_folder)) : arc.parent_path();
  int err = 0;
  zip_t* za = libzip().zip_open(arc.c_str(), ZIP_RDONLY, &err);
  if (!za) throw std::runtime_error(fmt::format("cannot open {}: {}", arc.string(), zip_error_text(err)));
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, libzip().zip_discard);
  // The folder is created before the loop, so even an archive with no entries leaves an existing
  // folder behind.
  fs::create_directories(out);
  const zip_int64_t n = libzip().zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = libzip().zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    std::string name = raw ? raw : "";
    auto rel = safe_entry_path(name);
    // Each entry is checked by its name, by its Unix link bit and against links that already exist
    // on disk below out. A refused entry is logged and the remaining entries are still extracted.
    if (!rel || is_link_entry(za, static_cast<zip_uint64_t>(i)) || !inside_without_links(out, *rel)) {
      LogW(fmt::format("unzip: skipped entry '{}' of {} (outside the output folder or a link)", name, arc.string()));
      continue;
    }
    const fs::path target = out / *rel;
    // A name ending in '/' is a folder entry. safe_entry_path has dropped the slash, so target is
    // the folder itself.
    if (name.ends_with('/')) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    zip_stat_t st;
    zip_file_t* zf = libzip().zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    // If the entry cannot be opened or its stat cannot be read, it is skipped with a warning, and
    // a handle that was opened is closed first.
    if (!zf || libzip().zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      if (zf) libzip().zip_fclose(zf);
      LogW(fmt::format("unzip: cannot read entry '{}' of {}: {}", name, arc.string(), libzip().zip_strerror(za)));
      continue;
    }
    std::string data;
    char buf[65536];
    zip_int64_t r;
    while ((r = libzip().zip_fread(zf, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(r));
    libzip().zip_fclose(zf);
    if (r < 0) {
      LogW(fmt::format("unzip: damaged entry '{}' of {}", name, arc.string()));
      continue;
    }
    // The target is written only after the whole entry has been read.
    write_file_atomic(target, data);
  }
  return out.string();
}

}  // namespace mv::store
