// Decodes frames with our DBC decoder for the interop check: reads "ID HEXBYTES" lines on
// standard input and prints one JSON object per line: {"id", "name", "signals"}.
#include <iostream>
#include <sstream>
#include <string>

#include "core/file_io.hpp"
#include "core/json.hpp"
#include "formats/dbc_decode.hpp"
#include "formats/dbc_parse.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mv_can_decode_tool FILE.dbc < frames\n";
    return 1;
  }
  std::string text;
  if (!mv::read_text_file(argv[1], text)) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  const mv::formats::DbcParseResult db = mv::formats::dbc_parse(text);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::uint32_t id = 0;
    std::string hex;
    in >> id >> hex;
    std::vector<std::uint8_t> payload;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      payload.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    const auto d = mv::formats::can_msg_decode(db.db, id, payload);
    mv::Value out(mv::Dict{{"id", static_cast<std::int64_t>(id)}, {"name", d.name}, {"signals", mv::Value(d.signals)}});
    std::cout << mv::json_dump(out) << "\n";
  }
  return 0;
}
