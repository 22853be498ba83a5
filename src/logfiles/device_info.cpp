/*
 * Reads what a logger drive reports about itself and chooses between firmware versions.
 * device_info_from_readme turns README text into a Dict by fixed line labels, and
 * qdevice_extract_info feeds it the file from a drive. qdevice_get_firmware_from_bundle picks an
 * image from a bundle folder by platform, and qdevice_upload_firmware_msc copies an image onto a
 * drive that already holds a file of that name. Versions are parsed into number lists with an
 * optional trailing letter and compared by qdevices_version_is_newer, which
 * qdevices_version_get_latest applies over a list.
 */
#include "logfiles/device_info.hpp"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "core/syslog.hpp"
#include "store/file_help.hpp"
#include "store/logfile_names.hpp"

namespace mv::logfiles {

namespace fs = std::filesystem;

namespace {

// Also strips a trailing '\r', so README files with CRLF line ends give clean values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<std::int64_t> whole_number(std::string_view s) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects empty text, trailing characters and out-of-range values; from_chars also rejects
  // leading spaces and a '+' sign, but accepts a leading '-'.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// A version as numbers plus an optional final letter; nothing when it has another form.
struct Version {
  // Dot-separated parts in order; "1.4.1a" gives {1, 4, 1}.
  std::vector<std::int64_t> numbers;
  // 0 when there is no letter; otherwise compared as a char.
  char postfix = 0;
};

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  // Only one trailing letter is taken off: "1.4ab" leaves "1.4a", whose part "4a" is not a whole
  // number, so the version is rejected.
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
    v.postfix = text.back();
    text.remove_suffix(1);
  }
  while (true) {
    const auto dot = text.find('.');
    const auto n = whole_number(text.substr(0, dot));
    // Empty parts, as in "1..2" or "1.", fail here, and so do negative numbers, which from_chars
    // would parse.
    if (!n || *n < 0) return std::nullopt;
    v.numbers.push_back(*n);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return v;
}

}  // namespace

// The ranges are disjoint and tried in order; 0, negative ids and ids above the virtual range give
// nothing.
std::optional<std::string> device_id_category(std::int64_t id) {
  if (DEVICE_ID_RANGE_PRODUCTION.contains(id)) return "production";
  if (DEVICE_ID_RANGE_DEVELOP.contains(id)) return "develop";
  if (DEVICE_ID_RANGE_TEMPORARY.contains(id)) return "temporary";
  if (DEVICE_ID_RANGE_VIRTUAL.contains(id)) return "virtual";
  return std::nullopt;
}

Dict device_info_from_readme(std::string_view text) {
  static constexpr std::pair<std::string_view, const char*> kLabels[] = {
      {"Project: ", "project_name"},   {"Platform: ", "platform"},       {"Build Config: ", "build_name"},
      {"Version: ", "version"},        {"Compile Time: ", "build_date"}, {"Device ID: ", "device_id"},
      {"Device Name: ", "device_name"}};
  Dict info;
  // Splits on '\n' only; each line is matched against the labels, including the ": " after each.
  while (!text.empty()) {
    const auto eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    for (const auto& [label, key] : kLabels) {
      // Prefix test; substr clamps to the line, so a shorter line simply does not match.
      if (line.substr(0, label.size()) != label) continue;
      const std::string_view value = trim(line.substr(label.size()));
      if (std::string_view(key) == "device_id") {
        // A non-numeric id is logged and the key is left unset, keeping any earlier value.
        if (auto id = whole_number(value)) info.set(key, *id);
        else Log(fmt::format("qDevice - device id is not a number: '{}'", value));
      } else if (std::string_view(key) == "project_name" && value.find('@') != std::string_view::npos) {
        // Splits at the first '@': "logger@main" gives project_name "logger" and branch "main".
        const auto at = value.find('@');
        info.set("project_name", std::string(value.substr(0, at)));
        info.set("branch", std::string(value.substr(at + 1)));
      } else {
        info.set(key, std::string(value));
      }
      // A line matches at most one label.
      break;
    }
  }
  return info;
}

Dict qdevice_extract_info(const std::string& drive) {
  std::string text;
  // A missing or unreadable README gives an empty Dict, not an error.
  if (!read_text_file(fs::path(drive) / store::FILENAME_README, text)) return {};
  return device_info_from_readme(text);
}

void qdevice_upload_firmware_msc(const std::string& drive, const std::string& firmware_file) {
  Log(fmt::format("qDevice - uploading firmware to {}", drive));
  std::string image;
  // The image is read in full before anything on the drive is touched.
  if (!read_text_file(firmware_file, image))
    throw std::runtime_error(fmt::format("cannot read firmware file '{}'", firmware_file));
  const fs::path target = fs::path(drive) / fs::path(firmware_file).filename();
  std::error_code ec;
  // The error_code overload keeps filesystem errors from throwing here; they count as a missing
  // target.
  if (!fs::is_regular_file(target, ec))
    throw std::runtime_error(fmt::format("No such file or directory: '{}'", target.string()));
  write_file_atomic(target, image);
  Log("qDevice - upload done");
}

std::optional<std::string> qdevice_get_firmware_from_bundle(const std::string& bundle_folder) {
  Value version;
  try {
    // Any exception from loading the bundle's version file is logged and turns into nothing.
    version = store::load_json(store::FILENAME_VERSION, bundle_folder);
  } catch (const std::exception& e) {
    Log(fmt::format("qDevice - unreadable firmware bundle '{}': {}", bundle_folder, e.what()));
    return std::nullopt;
  }
  // A version document that is not a dict counts as having no platform.
  const std::string platform = version.is_dict() ? version.get_string(KEY_PIO_PLATFORM) : std::string();
  if (platform == PIO_PLATFORM_ESP32) return (fs::path(bundle_folder) / store::FILENAME_FIRMWARE_BIN).string();
  if (platform == PIO_PLATFORM_RP2040_ALT) return (fs::path(bundle_folder) / store::FILENAME_FIRMWARE_UF2).string();
  return std::nullopt;
}

bool qdevices_version_is_newer(const std::string& current, const std::string& new_version) {
  // Both strings must be non-empty before parsing.
  if (current.empty() || new_version.empty()) {
    LogW(fmt::format("Version is not given '{}' or '{}'", current, new_version));
    return false;
  }
  const auto cur = parse_version(current);
  const auto nxt = parse_version(new_version);
  if (!cur || !nxt) {
    LogW(fmt::format("Version is not valid '{}' or '{}'", current, new_version));
    return false;
  }
  // Missing trailing parts count as 0, so "1.4" equals "1.4.0" and "1.4.1a" is newer than "1.4".
  // The first differing part decides, so "1.10" is newer than "1.9".
  const std::size_t n = std::max(cur->numbers.size(), nxt->numbers.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t a = i < cur->numbers.size() ? cur->numbers[i] : 0;
    const std::int64_t b = i < nxt->numbers.size() ? nxt->numbers[i] : 0;
    if (a != b) return b > a;
  }
  // With equal numbers the letter decides: two letters compare as characters, "1.4a" is newer than
  // "1.4", and "1.4" is not newer than "1.4a".
  if (cur->postfix && nxt->postfix) return nxt->postfix > cur->postfix;
  return nxt->postfix && !cur->postfix;
}

std::optional<std::string> qdevices_version_get_latest(const std::vector<std::string>& versions) {
  if (versions.empty()) return std::nullopt;
  std::string best = versions.front();
  for (std::size_t i = 1; i < versions.size(); ++i)
    if (qdevices_version_is_newer(best, versions[i])) best = versions[i];
  return best;
}

}  // namespace mv::logfiles
