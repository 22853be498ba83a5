// Small file utilities the services rely on: JSON and text files (written atomically), copies
// with progress, moves, deletes, chunked reads with progress and human-readable sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace mv::store {

using ProgressCallback = std::function<void(double fraction)>;

// Appends ".json" when missing; a relative name is taken inside the folder. Indented by 4 with
// keys sorted by default, compact writes one line in insertion order.
void store_json(const Value& data, std::string filename, const std::string& folder = {}, bool compact = false,
                bool ascii_only = false);
// A missing file gives an empty mapping and a console line; malformed JSON throws JsonError.
Value load_json(std::string filename, const std::string& folder = {});
// Loads, merges the new entries over the old at the top level, stores.
void update_json(const Dict& new_entries, std::string filename, const std::string& folder = {});
bool exits_json(std::string filename, const std::string& folder = {});

// Appends ".txt" when the name has no "."; writes the text and one line break.
void store_txt(const std::string& text, std::string filename, const std::string& folder = {});
// A missing file gives empty text.
std::string load_txt(std::string filename, const std::string& folder = {});

// Copies source to target_folder / (new_name or the source's name) in chunks, reporting the
// fraction copied after each chunk. With overwrite off and an existing target nothing is copied
// and nullopt returned. The copy appears complete or not at all (temporary file + rename).
[[nodiscard]] std::optional<std::string> file_copy_progress(const std::string& source, const std::string& target_folder,
                                                            bool overwrite = true,
                                                            const std::optional<std::string>& new_name = {},
                                                            const ProgressCallback& callback = {},
                                                            std::size_t chunk_size = 4096);
// The same without progress; the copy keeps the modification time.
[[nodiscard]] std::optional<std::string> file_copy(const std::string& source, const std::string& target_folder,
                                                   bool overwrite = true,
                                                   const std::optional<std::string>& new_name = {});
[[nodiscard]] std::optional<std::string> file_move(const std::string& source, const std::string& target_folder,
                                                   bool overwrite = true,
                                                   const std::optional<std::string>& new_name = {});
[[nodiscard]] bool folder_move(const std::string& source, const std::string& target, bool overwrite = false);
[[nodiscard]] bool folder_move2(const std::string& source, const std::string& target_folder, bool overwrite = false,
                                const std::optional<std::string>& new_name = {});
void folder_delete(const std::string& folder);
void file_delete(const std::string& file);

// Reads the whole file in chunks, reporting the fraction read after each; nullopt when it
// cannot be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> load_file_bytes_progress(const std::string& file,
                                                                                const ProgressCallback& callback,
                                                                                std::size_t chunk_size = 2097152);
// "512 bytes", "1.50KB", "2.00MB", ...
std::string file_get_filesize_human(std::uint64_t size);

}  // namespace mv::store
