// The free-text notes file "content.txt" of a date folder.
#pragma once

#include <string>
#include <string_view>

namespace mv::store {

// The notes text, or empty text when there is no notes file.
std::string LoadContent(std::string_view datestring, const std::string& path_logfiles = {});
// Replaces the notes with the text and one line break (atomically).
void StoreContent(const std::string& text, std::string_view datestring, const std::string& path_logfiles = {});
// Appends a line break and the new text to the notes.
void AppendContent(const std::string& new_text, std::string_view datestring, const std::string& path_logfiles = {});

}  // namespace mv::store
