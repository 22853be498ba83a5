/*
 * Tests command-line parsing with get_opt into Options: defaults, typed reads through flag,
 * integer and text, values derived from other options, collection of unknown words, rejected
 * combinations, and the reduced option set from fix_option_set.
 */
#include <gtest/gtest.h>

#include "core/options.hpp"

using namespace mv;

namespace {
// Every test parses through this helper, so all use the same quiet setting.
Options parse(std::vector<std::string> words) { return get_opt(words, {.quiet = true}); }
}  // namespace

TEST(Options, DefaultsAndKinds) {
  Options o = parse({});
  EXPECT_FALSE(o.flag("debug"));
  EXPECT_EQ(o.integer("web_port"), 5000);
  EXPECT_EQ(o.integer("ser_baud"), 115200);
  EXPECT_TRUE(o.get("ser_port").is_null());
  EXPECT_EQ(o.text("flavor"), "");
  // option_table keeps its order, with debug first and onsen last.
  EXPECT_EQ(option_table().front().name, std::string("debug"));
  EXPECT_EQ(option_table().back().name, std::string("onsen"));

  // A value may follow as the next word or after '=', and a quoted word may hold a space.
  Options p =
      parse({"--debug", "--web_port", "8080", "--flavor", "x", "--ser_rts", "False", "--ser_dtr=", "--open=a b.qdl"});
  EXPECT_TRUE(p.flag("debug"));
  EXPECT_EQ(p.integer("web_port"), 8080);
  EXPECT_EQ(p.text("flavor"), "x");
  EXPECT_TRUE(p.flag("ser_rts"));   // any non-empty word is true
  EXPECT_FALSE(p.flag("ser_dtr"));  // the empty word is false
  EXPECT_EQ(p.text("open"), "a b.qdl");
}

TEST(Options, DerivedPortsAndImplications) {
  Options o = parse({"--web_port", "6000", "--udp_port", "7000", "--ser_only", "--views_ambrel"});
  // Derived from web_port 6000: ws_server_port is +1, the out port +3, the topic port +4,
  // tcp_server_port +6, while an explicit udp_port stays as given.
  EXPECT_EQ(o.integer("ws_server_port"), 6001);
  EXPECT_EQ(o.integer("ws_server_out_port"), 6003);
  EXPECT_EQ(o.integer("ws_server_topic_port"), 6004);
  EXPECT_EQ(o.integer("udp_port"), 7000);
  EXPECT_EQ(o.integer("tcp_server_port"), 6006);
  // ser_only turns on ser and view_serial_only; views_ambrel turns on the six listed views but not
  // view_imu.
  EXPECT_TRUE(o.flag("ser") && o.flag("view_serial_only"));
  for (const char* v : {"view_overview", "view_stream", "view_state", "view_charts", "view_bms", "view_config"})
    EXPECT_TRUE(o.flag(v)) << v;
  EXPECT_FALSE(o.flag("view_imu"));
}

TEST(Options, UnknownWordsAreCollected) {
  Options o = parse({"--foo", "bar", "-x.y", "--debug"});
  // Unknown words, including 'bar' after an unknown option, are kept in order, and parsing still
  // applies the later --debug.
  EXPECT_EQ(o.unknown, (std::vector<std::string>{"--foo", "bar", "-x.y"}));
  EXPECT_TRUE(o.flag("debug"));
}

TEST(Options, Rejections) {
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--tracks"}, {"--tracks", "--db"}, {"--web_port", "abc"}, {"--web_port"}, {"--debug=1"}})
    EXPECT_THROW(parse(bad), OptionError) << bad[0];
  // --tracks passes once both --db and --db_data are present.
  EXPECT_NO_THROW(parse({"--tracks", "--db", "--db_data"}));
}

TEST(Options, FixedOptionSetKeepsOnlyFiveFields) {
  struct Case {
    std::vector<std::string> words;
    std::int64_t port;
  } cases[] = {{{}, 5100}, {{"--web_port", "5000"}, 5100}, {{"--web_port", "8080"}, 8080}};
  for (const auto& c : cases) {
    Options o = parse(c.words);
    fix_option_set(o);
    EXPECT_EQ(o.integer("web_port"), c.port);
  }
  Options o = parse({"--single_client", "--debug", "--open", "f.qdl", "--setup", "--view_map", "--setup_dir_logfiles"});
  fix_option_set(o);
  EXPECT_FALSE(o.flag("single_client"));
  EXPECT_FALSE(o.flag("setup"));
  EXPECT_FALSE(o.flag("view_map"));
  EXPECT_TRUE(o.flag("debug"));
  EXPECT_TRUE(o.flag("setup_dir_logfiles"));
  EXPECT_EQ(o.text("open"), "f.qdl");
  for (const char* f : {"web", "web_open", "files", "view_logfiles", "desktop", "view_settings"})
    EXPECT_TRUE(o.flag(f)) << f;
  EXPECT_EQ(o.text("flavor"), "logdata");
  // 5001 is the parsed web_port 5000 plus one, so this derived port does not follow the 5100 set
  // afterwards.
  EXPECT_EQ(o.integer("ws_server_port"), 5001);  // derived from the fixed parse
}
