/*
 * Reads, replaces and appends to the notes file of a date folder, at the path given by
 * getLogfilefolder_content.
 */
#include "store/notes.hpp"

#include "core/file_io.hpp"
#include "store/logfile_layout.hpp"

namespace mv::store {

std::string LoadContent(std::string_view datestring, const std::string& path_logfiles) {
  std::string text;
  if (!read_text_file(getLogfilefolder_content(datestring, path_logfiles), text)) return {};
  return text;
}

void StoreContent(const std::string& text, std::string_view datestring, const std::string& path_logfiles) {
  write_file_atomic(getLogfilefolder_content(datestring, path_logfiles), text + "\n");
}

void AppendContent(const std::string& new_text, std::string_view datestring, const std::string& path_logfiles) {
  // StoreContent ends every text with a line break, so appending b to notes a\n stores a\n\nb\n,
  // with a blank line between entries; with no notes it stores \nb\n.
  StoreContent(LoadContent(datestring, path_logfiles) + "\n" + new_text, datestring, path_logfiles);
}

}  // namespace mv::store
