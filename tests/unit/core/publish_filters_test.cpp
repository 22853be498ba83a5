/*
 * Tests the topic filters between the program and its web clients. The outgoing (TX) and incoming
 * (RX) filters build a base filter from the option set, copy it into FILTER, and can widen FILTER
 * at run time or reset it. filter_data keeps only the allowed keys of a message and returns
 * nothing when no key is left. fix_data_publish_to_json turns numeric arrays, NaN and infinity,
 * and raw bytes into forms that JSON can carry, and the outgoing filter applies it to what it
 * passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/dict_helpers.hpp"
#include "core/json.hpp"
#include "core/publish_filters.hpp"
#include "core/publish_json.hpp"
#include "core/syslog.hpp"
#include "test_util.hpp"

using namespace mv;

namespace {

// Parses JSON text into a Value so that filters and expected results can be written as literals.
Value J(const char* text) { return json_parse(text); }

// The option set this program runs with.
const Value kDefaultOpts = J(R"({"desktop": true, "files": true, "debug": false})");
// Differs from kDefaultOpts only in "debug", so any difference between the filters comes from that
// flag.
const Value kDebugOpts = J(R"({"desktop": true, "files": true, "debug": true})");

// Checks that the string starts with the prefix, Base64-decodes the rest and reads the bytes back
// as an array of T; for example, 24 decoded bytes give 3 doubles.
template <typename T> std::vector<T> decode_prefixed(const Value& v, const char* prefix) {
  const std::string& s = v.as_string();
  // rfind with start position 0 can only match at the front, so the result is 0 exactly when the
  // string starts with the prefix.
  EXPECT_EQ(s.rfind(prefix, 0), 0u) << s;
  Bytes raw;
  EXPECT_TRUE(base64_decode(std::string_view(s).substr(std::string_view(prefix).size()), raw)) << s;
  // Integer division drops trailing bytes that do not fill a whole element.
  std::vector<T> out(raw.size() / sizeof(T));
  // The copy is skipped for an empty array, where data() may be null.
  if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(T));
  return out;
}

}  // namespace

// With desktop and files on, the outgoing filter passes results and the listed state keys, while
// the incoming filter passes commands plus the web client key.
TEST(WebClientFilters, DefaultOptionSet) {
  TopicPublishFilter_WebClientsTX tx(kDefaultOpts);
  TopicPublishFilter_WebClientsRX rx(kDefaultOpts);
  EXPECT_EQ(tx.BASE_FILTER, J(R"({"system": true, "msgs": true, "logfiles": true, "logfile": true,
      "logdata": {"result": true}, "logdata_multi": {"result": true},
      "state": {"state": {"logfiles": true, "logfile": true, "system": true, "streams": true, "devices": true, "files": true}},
      "streams": true, "devices": true, "files": true})"))
      << repr(tx.BASE_FILTER);
  EXPECT_EQ(rx.BASE_FILTER, J(R"({"system": true,
      "state": {"cmd": true, "state": {"system": true, "streams": true, "devices": true, "files": true}},
      "web": {"cmd": true, "client": true}, "logfiles": {"cmd": true}, "logfile": {"cmd": true},
      "logdata": {"cmd": true}, "logdata_multi": {"cmd": true}, "streams": true, "devices": true, "files": true,
      "desktop": {"cmd": true}})"))
      << repr(rx.BASE_FILTER);
  // FILTER starts as an exact copy of the base; later run-time widening changes only the copy.
  EXPECT_EQ(tx.FILTER, tx.BASE_FILTER);
  EXPECT_EQ(rx.FILTER, rx.BASE_FILTER);
}

// The expected filters are the default ones plus the debug changes, so debug may change nothing
// else: "db" opens in both directions and the outgoing "state" becomes true, which passes every
// state.
TEST(WebClientFilters, DebugAddsDatabaseAndEveryStateOutgoing) {
  Value want_tx = TopicPublishFilter_WebClientsTX::build_base_filter(kDefaultOpts);
  want_tx["db"] = true;
  want_tx["state"] = true;
  Value want_rx = TopicPublishFilter_WebClientsRX::build_base_filter(kDefaultOpts);
  want_rx["db"] = true;
  EXPECT_EQ(TopicPublishFilter_WebClientsTX(kDebugOpts).FILTER, want_tx);
  EXPECT_EQ(TopicPublishFilter_WebClientsRX(kDebugOpts).FILTER, want_rx);
  EXPECT_TRUE(TopicPublishFilter_WebClientsTX(kDebugOpts).enable_debug);
}

// Each option is turned on alone, and only the listed keys are compared, not the whole filter.
// Dotted paths such as "state.state.ser" are walked through the nested dicts by dict_deep_get.
TEST(WebClientFilters, EachOptionOpensItsTopics) {
  // Option -> what the outgoing and incoming filters gain (dotted path -> expected filter part).
  struct Case {
    const char* option;
    const char* tx;
    const char* rx;
  } cases[] = {
      {"ws_server", R"({"ws_server": {"result": true}})", R"({"ws_server": {"cmd": true}})"},
      {"ws_client", R"({"ws_client": {"result": true}, "state.state.ws_client": true})",
       R"({"ws_client": {"cmd": true}})"},
      {"ser", R"({"ser": {"result": true}, "state.state.ser": true})", R"({"ser": {"cmd": true}})"},
      {"ble_client", R"({"ble_client": {"result": true}, "state.state.ble_client": true})",
       R"({"ble_client": {"cmd": true}})"},
      {"can", R"({"can": {"result": true, "rx": true}, "state.state.can": true})",
       R"({"can": {"cmd": true, "tx": true}})"},
      {"db", R"({"db_status": {"result": true}, "db_data": {"result": true}, "tracks": {"result": true}})",
       R"({"db_status": {"cmd": true}, "db_data": {"cmd": true}, "tracks": {"cmd": true}})"},
      {"firmware", R"({"firmware": true, "state.state.firmware": true})",
       R"({"firmware": true, "state.state.firmware": true})"},
      {"dev", R"({"develop": true, "dev1": true, "dev2": true, "dev3": true, "state.state.dev3": true})",
       R"({"develop": true, "dev1": true, "dev3": true, "state.state.develop": true})"},
      {"ppk2", R"({"state.state.ppk2": true})", R"({"state.state.ppk2": true})"},
      {"desktop", R"({"system": true, "files": true, "state.state.devices": true})",
       R"({"system": true, "files": true, "desktop": {"cmd": true}, "state.state.streams": true})"},
  };
  for (const auto& c : cases) {
    // Every other option is absent, so each entry expected below comes from this one option.
    Value opts = Dict{{c.option, true}};
    const Value tx = TopicPublishFilter_WebClientsTX::build_base_filter(opts);
    const Value rx = TopicPublishFilter_WebClientsRX::build_base_filter(opts);
    // Pairs each filter with its expected parts, so both directions are checked by the same loop.
    for (auto [filter, want] : {std::pair{&tx, c.tx}, std::pair{&rx, c.rx}}) {
      const Value parts = J(want);
      for (const auto& [path, part] : parts.as_dict()) {
        // dict_deep_get gives nullptr for a missing path; the ASSERT stops before that pointer is
        // dereferenced.
        const Value* got = dict_deep_get(*filter, Value(path));
        ASSERT_NE(got, nullptr) << c.option << ": " << path << " in " << repr(*filter);
        EXPECT_EQ(*got, part) << c.option << ": " << path;
      }
    }
    // Nothing of the file services without "files".
    EXPECT_FALSE(tx.has("logfiles")) << c.option;
    EXPECT_FALSE(rx.has("logfiles")) << c.option;
  }
  // Without options only the fixed entries remain.
  EXPECT_EQ(TopicPublishFilter_WebClientsTX::build_base_filter(Value()), J(R"({"msgs": true})"));
  EXPECT_EQ(TopicPublishFilter_WebClientsRX::build_base_filter(Value()),
            J(R"({"state": {"cmd": true}, "web": {"cmd": true, "client": true}})"));
}

// Each case sends one message through one direction of the default filters. A topic whose
// subtopics are all blocked is kept as an empty dict, for example "logdata" with only "data".
// "msgs" passes only with type toast or alert. client_id is kept whenever anything passes. Empty,
// null and non-dict input gives nothing.
TEST(WebClientFilters, WhatPassesEachDirection) {
  TopicPublishFilter_WebClientsTX tx(kDefaultOpts);
  TopicPublishFilter_WebClientsRX rx(kDefaultOpts);
  struct Case {
    const TopicDataFilter_Base* filter;
    const char* in;
    // nullptr means filter_data must return an empty optional.
    const char* want;  // nullptr: nothing
  } cases[] = {
      {&tx, R"({"logdata": {"result": {"result": "ok", "content": [1, 2]}}, "client_id": "c1"})",
       R"({"logdata": {"result": {"result": "ok", "content": [1, 2]}}, "client_id": "c1"})"},
      {&tx, R"({"logdata": {"data": {"x": 1}}})", R"({"logdata": {}})"},
      {&tx, R"({"msgs": {"type": "toast", "text": "hi"}, "client_id": null})",
       R"({"msgs": {"type": "toast", "text": "hi"}, "client_id": null})"},
      {&tx, R"({"msgs": {"type": "alert", "text": "hi"}})", R"({"msgs": {"type": "alert", "text": "hi"}})"},
      {&tx, R"({"msgs": {"type": "info", "text": "hi"}})", nullptr},
      {&tx, R"({"msgs": {"text": "no type"}, "files": {"a": 1}})", R"({"files": {"a": 1}})"},
      {&tx, R"({"msgs": "toast"})", nullptr},
      {&tx, R"({"state": {"state": {"logfile": {"x": 1}, "ser": {"y": 2}}, "state_update": {}}})",
       R"({"state": {"state": {"logfile": {"x": 1}}}})"},
      {&tx, R"({"ser": {"result": {}}, "client_id": "c1"})", nullptr},
      {&rx, R"({"logfile": {"result": {"result": "ok"}}, "client_id": "c2"})", R"({"logfile": {}, "client_id": "c2"})"},
      {&rx, R"({"logfile": {"cmd": {"cmd": "select_logfile"}}})", R"({"logfile": {"cmd": {"cmd": "select_logfile"}}})"},
      {&rx, R"({"web": {"client": {"a": 1}, "other": 2}})", R"({"web": {"client": {"a": 1}}})"},
      {&rx, R"({"ser": {"cmd": {"cmd": "connect"}}})", nullptr},
      {&rx, "{}", nullptr},
      {&rx, "null", nullptr},
      {&rx, "[1, 2]", nullptr},
  };
  for (const auto& c : cases) {
    auto got = c.filter->filter_data(J(c.in));
    if (!c.want) {
      // gtest evaluates the streamed message only when the check fails, which is when got holds a
      // value, so *got is not read while it is empty.
      EXPECT_FALSE(got.has_value()) << c.filter->get_tag() << " " << c.in << " -> " << repr(*got);
    } else {
      ASSERT_TRUE(got.has_value()) << c.filter->get_tag() << " " << c.in;
      EXPECT_EQ(*got, J(c.want)) << c.filter->get_tag() << " " << c.in << " -> " << repr(*got);
    }
  }
}

// Covers the filter forms byFilter accepts. A null filter passes everything, a list keeps those
// top-level keys, a list under a key keeps those subkeys, and true or false keeps or drops a key.
// client_id survives only when keep_client_id is set.
TEST(TopicDataFilters, ByFilterFormsAndClientId) {
  const Value msg = J(R"({"a": {"x": 1, "y": 2}, "b": 3, "client_id": "c"})");
  struct Case {
    Value filter;
    bool keep_client_id;
    const char* want;
  } cases[] = {
      {Value(), true, R"({"a": {"x": 1, "y": 2}, "b": 3, "client_id": "c"})"},
      {List{"b"}, true, R"({"b": 3, "client_id": "c"})"},
      {J(R"({"a": ["y"]})"), false, R"({"a": {"y": 2}})"},
      {J(R"({"a": true, "b": false})"), true, R"({"a": {"x": 1, "y": 2}, "client_id": "c"})"},
  };
  for (const auto& c : cases) {
    TopicDataFilter_byFilter f(Value(), c.filter);
    f.keep_client_id = c.keep_client_id;
    auto got = f.filter_data(msg);
    ASSERT_TRUE(got) << repr(c.filter);
    EXPECT_EQ(*got, J(c.want)) << repr(c.filter);
  }
  // The base filter passes everything and converts nothing.
  TopicDataFilter_Base base;
  Value with_nan = Dict{{"t", std::nan("")}};
  auto got = base.filter_data(with_nan);
  ASSERT_TRUE(got);
  EXPECT_TRUE(std::isnan((*got)["t"].as_double()));
}

// Widening at run time touches FILTER and leaves BASE_FILTER as it was, so reset_filter can bring
// it back. enable_topic_state with true as its second argument writes into the base itself.
TEST(WebClientFilters, WideningAtRunTime) {
  TopicPublishFilter_WebClientsTX tx(kDefaultOpts);
  TopicPublishFilter_WebClientsRX rx(kDefaultOpts);
  const Value tx_base = tx.BASE_FILTER;

  // "ser" is not among the default options, so its entry is created, holding the stream subtopic
  // only. The incoming side opens "tx" instead.
  tx.enable_stream_topic("ser");
  rx.enable_stream_topic("can");
  EXPECT_EQ(tx.FILTER["ser"], J(R"({"rx": true})"));
  EXPECT_EQ(rx.FILTER["can"], J(R"({"tx": true})"));
  EXPECT_EQ(tx.FILTER["state"]["state"]["ser"], Value(true));
  EXPECT_EQ(rx.FILTER["state"]["state"]["can"], Value(true));
  EXPECT_EQ(tx.BASE_FILTER, tx_base);

  // A topic that already passes whole is not narrowed to its stream subtopic.
  tx.enable_stream_topic("streams");
  EXPECT_EQ(tx.FILTER["streams"], Value(true));
  auto streams = tx.filter_data(J(R"({"streams": {"data": [1]}})"));
  ASSERT_TRUE(streams);
  EXPECT_EQ(*streams, J(R"({"streams": {"data": [1]}})"));

  // Drops every run-time widening by copying the base back into FILTER.
  tx.reset_filter();
  EXPECT_EQ(tx.FILTER, tx_base);

  // The second argument true puts the state entry into BASE_FILTER as well.
  tx.enable_topic_state("ser", true);
  EXPECT_EQ(tx.BASE_FILTER["state"]["state"]["ser"], Value(true));
  // With no topic the whole "state" passes, but only in FILTER.
  tx.enable_topic_state();
  EXPECT_EQ(tx.FILTER["state"], Value(true));
  EXPECT_NE(tx.BASE_FILTER["state"], Value(true));
  // Once every state passes, adding one topic's state must not narrow it again.
  tx.enable_topic_state("can");
  tx.enable_stream_topic("ble_client");
  EXPECT_EQ(tx.FILTER["state"], Value(true));
  // With the default filter, "state_update" was dropped in the table of cases above; now it
  // passes.
  auto state = tx.filter_data(J(R"({"state": {"state_update": {"x": 1}}})"));
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, J(R"({"state": {"state_update": {"x": 1}}})"));
}

TEST(PublishJson, OneDimensionalArraysBecomePrefixedBase64) {
  const std::vector<double> d{1.5, -2.25, 1e300};
  Value out = fix_data_publish_to_json(NumArray::from(d));
  ASSERT_TRUE(out.is_string());
  // Three doubles are 24 bytes, and Base64 writes 4 characters per 3 bytes, so 32 characters
  // follow the 7-character prefix.
  EXPECT_EQ(out.as_string().size(), 7u + 32u);  // "BASE64D" + Base64 of 24 bytes
  EXPECT_EQ(decode_prefixed<double>(out, "BASE64D"), d);

  const std::vector<float> f{0.5f, -1.0f};
  EXPECT_EQ(decode_prefixed<float>(fix_data_publish_to_json(NumArray::from(f)), "BASE64F"), f);
  const std::vector<std::int8_t> i8{-1, 2, 127};
  EXPECT_EQ(decode_prefixed<std::int8_t>(fix_data_publish_to_json(NumArray::from(i8)), "BASE64B"), i8);
  const std::vector<std::int64_t> i64{-(1LL << 40), 7};
  EXPECT_EQ(decode_prefixed<std::int64_t>(fix_data_publish_to_json(NumArray::from(i64)), "BASE64L"), i64);

  // 32-bit integers as they are, the other integer kinds widened or narrowed to 32 bits.
  struct IntCase {
    NumArray array;
    std::vector<std::int32_t> want;
  } int_cases[] = {
      {NumArray::from(std::vector<std::int32_t>{-5, 1 << 30}), {-5, 1 << 30}},
      {NumArray::from(std::vector<std::int16_t>{-300, 7}), {-300, 7}},
      {NumArray::from(std::vector<std::uint16_t>{65535, 1}), {65535, 1}},
      {NumArray::from(std::vector<std::uint8_t>{255, 0}), {255, 0}},
      {NumArray::from(std::vector<std::uint32_t>{4000000}), {4000000}},
      {NumArray::from(std::vector<std::uint64_t>{4000000, 0}), {4000000, 0}},
  };
  // Each integer kind besides int8 and int64 comes back as BASE64I with 32-bit elements; the
  // values used all fit in 32 bits.
  for (const auto& c : int_cases)
    EXPECT_EQ(decode_prefixed<std::int32_t>(fix_data_publish_to_json(c.array), "BASE64I"), c.want)
        << elem_name(c.array.type);

  // Bool arrays are built by hand with one byte per element and go out as a JSON list of booleans,
  // not as Base64.
  NumArray flags;
  flags.type = ElemType::Bool;
  flags.shape = {3};
  flags.bytes = {1, 0, 1};
  EXPECT_EQ(fix_data_publish_to_json(flags), J("[true, false, true]"));
  // An empty array encodes to no Base64 characters, so only the prefix remains.
  EXPECT_EQ(fix_data_publish_to_json(NumArray::from(std::vector<double>{})), Value("BASE64D"));
}

// A shape of {2, 3} over 6 ints is split into 2 rows of 3, and each row is encoded like a
// one-dimensional array.
TEST(PublishJson, RowsNestingNaNAndUnsupportedShapes) {
  NumArray m = NumArray::from(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6});
  m.shape = {2, 3};
  Value rows = fix_data_publish_to_json(m);
  ASSERT_TRUE(rows.is_list());
  ASSERT_EQ(rows.as_list().size(), 2u);
  EXPECT_EQ(decode_prefixed<std::int32_t>(rows.as_list()[0], "BASE64I"), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(decode_prefixed<std::int32_t>(rows.as_list()[1], "BASE64I"), (std::vector<std::int32_t>{4, 5, 6}));

  const double inf = std::numeric_limits<double>::infinity();
  // NaN and both infinities become null at any depth in dicts and lists; strings, integers,
  // booleans and null pass unchanged, and Bytes become BASE64B text.
  Value msg = Dict{{"a", std::nan("")},
                   {"b", List{1.5, -inf, Dict{{"c", inf}}, "t", 3, true, nullptr}},
                   {"raw", Bytes{'f', 'o', 'o'}}};
  EXPECT_EQ(fix_data_publish_to_json(msg),
            J(R"({"a": null, "b": [1.5, null, {"c": null}, "t", 3, true, null], "raw": "BASE64BZm9v"})"));

  // Arrays of more dimensions (or with a shape that does not fit their data) are logged, not sent.
  test::TempDir dir;
  // Console output goes to a file in the temp folder so that the logged lines can be read back;
  // the flush and the empty path afterwards restore normal output.
  syslogger().redirectConsole(dir.path / "console.txt");
  NumArray cube = NumArray::from(std::vector<float>(8, 1.0f));
  cube.shape = {2, 2, 2};
  // Three values cannot fill a 2 by 2 shape of 4 elements.
  NumArray bad = NumArray::from(std::vector<double>{1, 2, 3});
  bad.shape = {2, 2};
  Value out = fix_data_publish_to_json(Value(Dict{{"cube", cube}, {"bad", bad}}));
  syslogger().flush();
  syslogger().redirectConsole({});
  // Each unsupported array becomes null while the rest of the dict is still sent.
  EXPECT_EQ(out, J(R"({"cube": null, "bad": null})"));
  const std::string log = test::read_file(dir.path / "console.txt");
  EXPECT_NE(log.find("fix data - ndarray with shape (2, 2, 2) not supported"), std::string::npos) << log;
  EXPECT_NE(log.find("fix data - ndarray with shape (2, 2) not supported"), std::string::npos) << log;
}

TEST(PublishJson, OutgoingFilterConvertsWhatItPasses) {
  TopicPublishFilter_WebClientsTX tx(kDefaultOpts);
  Value msg = J(R"({"logdata": {"result": {"content": {"x": null}}}, "client_id": "c1"})");
  // NaN and the array are put in after parsing, since JSON text can hold neither.
  msg["logdata"]["result"]["content"]["x"] = std::nan("");
  msg["logdata"]["result"]["content"]["v"] = NumArray::from(std::vector<double>{1, 2, 3});
  auto got = tx.filter_data(msg);
  ASSERT_TRUE(got);
  const Value& content = (*got)["logdata"]["result"]["content"];
  EXPECT_TRUE(content["x"].is_null());
  EXPECT_EQ(decode_prefixed<double>(content["v"], "BASE64D"), (std::vector<double>{1, 2, 3}));
  // The incoming filter hands values on unconverted.
  TopicPublishFilter_WebClientsRX rx(kDefaultOpts);
  // The same NaN that the outgoing side turns into null comes out of the incoming filter as NaN.
  auto in = rx.filter_data(Value(Dict{{"logdata", Dict{{"cmd", Dict{{"v", std::nan("")}}}}}}));
  ASSERT_TRUE(in);
  EXPECT_TRUE(std::isnan((*in)["logdata"]["cmd"]["v"].as_double()));
}
