/*
 * Splits comma-separated label text into unique, trimmed labels and joins them back into one
 * normalised string.
 */
#include "tracks/lap_records.hpp"

#include <algorithm>
#include <cctype>

namespace mv::tracks {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<std::string> extract_labels(std::string_view labels) {
  std::vector<std::string> out, seen;
  std::size_t pos = 0;
  // Using <= lets the part after the last comma be read; find returns npos there, and min turns
  // that into the end of the text.
  while (pos <= labels.size()) {
    const std::size_t comma = std::min(labels.find(',', pos), labels.size());
    std::string_view part = labels.substr(pos, comma - pos);
    const auto b = part.find_first_not_of(" \t\r\n");
    if (b != std::string_view::npos) {
      part = part.substr(b, part.find_last_not_of(" \t\r\n") - b + 1);
      std::string key = lower_ascii(part);
      // seen holds the lowercase keys, so "Wet" after "wet" is dropped while out keeps the first
      // spelling.
      if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
        seen.push_back(std::move(key));
        out.emplace_back(part);
      }
    }
    pos = comma + 1;
  }
  return out;
}

std::string clean_label_string(std::string_view labels) {
  std::string out;
  for (const auto& l : extract_labels(labels)) out += (out.empty() ? "" : ", ") + l;
  return out;
}

}  // namespace mv::tracks
