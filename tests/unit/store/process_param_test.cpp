/*
 * Tests the processing parameters kept as JSON beside each log: lookups against a built-in default
 * table, storing a base file and numbered variant files, loading that merges them, and the
 * ProcessParam class that wraps these calls for one date, log and sub number. A variant file holds
 * only keys that differ from its base, and loading adds working keys that storing leaves out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/json.hpp"
#include "store/process_param.hpp"
#include "store/process_param_class.hpp"
#include "store_fixture.hpp"

using namespace mv;
using namespace mv::store;

namespace {
constexpr const char* kDate = "2024-05-01";

Value read_json(const std::string& path) { return json_load_file(path); }
}  // namespace

TEST(ProcessParamDefaults, TableAndLookups) {
  EXPECT_EQ(PROCESS_PARAM_DEFAULT().size(), 64u);
  const Type_Meta empty;
  // Keys absent from the meta fall back to the default table, so the scale reads 1.0 from an empty
  // meta.
  EXPECT_EQ(META_GET(empty, "calib_accel_x_scale"), Value(1.0));
  EXPECT_FALSE(META_ENABLED(empty, "nav_enable_compass"));
  EXPECT_FALSE(META_ENABLED(empty, "no_such_key"));
  // device_name defaults to null, so only an explicit fallback gives it a value.
  EXPECT_TRUE(META_GET(empty, "device_name").is_null());
  EXPECT_EQ(META_GET(empty, "device_name", "fallback"), Value("fallback"));

  Type_Meta m{{"device_name", nullptr}, {"comment", "x"}, {"nav_enable_compass", true}, {"calib_mag_set", 0}};
  EXPECT_EQ(META_GET(m, "device_name", "fb"), Value("fb"));  // a null value takes the fallback
  EXPECT_EQ(META_GET(m, "comment", "fb"), Value("x"));
  // calib_gyro_x_bias is absent from m and comes from its default, 0.
  EXPECT_EQ(META_GET(m, std::vector<std::string>{"comment", "calib_gyro_x_bias"}), (std::vector<Value>{"x", 0}));
  // META_HAS looks at the meta only: eventnum is absent from m, so the answer is false.
  EXPECT_EQ(META_HAS(m, std::vector<std::string>{"comment", "eventnum"}), (std::vector<bool>{true, false}));
  EXPECT_TRUE(META_ENABLED(m, std::vector<std::string>{"nav_enable_compass"}));
  // By default every named key must be enabled; calib_mag_set is 0, so the pair fails, while the
  // given combiner accepts either one.
  EXPECT_FALSE(META_ENABLED(m, std::vector<std::string>{"nav_enable_compass", "calib_mag_set"}));
  EXPECT_TRUE(META_ENABLED(m, std::vector<std::string>{"nav_enable_compass", "calib_mag_set"},
                           [](const std::vector<bool>& v) { return v[0] || v[1]; }));
}

using ProcessParamFiles = StoreRoot;

TEST_F(ProcessParamFiles, FirstStoreWritesCommentAndNonNullDefaults) {
  // Without a sub number the base file is written.
  const std::string file = ProcessParam_Store(Type_Meta{{"comment", "first run"}, {"dir_out", "ignored"}}, kDate,
                                              LogNum(std::int64_t{3}), std::nullopt, root);
  EXPECT_EQ(file, ProcessParam_Path(kDate, LogNum(std::int64_t{3}), std::nullopt, root));
  const Dict d = read_json(file).as_dict();
  EXPECT_EQ(d.at("comment"), Value("first run"));
  EXPECT_EQ(d.at("calib_accel_x_scale"), Value(1.0));
  EXPECT_EQ(d.at("calib_gyro_x_bias"), Value(0));
  EXPECT_EQ(d.at("nav_enable_compass"), Value(false));
  EXPECT_FALSE(d.contains("device_name"));  // null defaults are not written
  EXPECT_FALSE(d.contains("dir_out"));      // working keys never are
  std::size_t non_null = 0;
  for (const auto& [k, v] : PROCESS_PARAM_DEFAULT()) non_null += !v.is_null();
  // The stored key count equals the number of non-null defaults, with comment among them.
  EXPECT_EQ(d.size(), non_null);
  // The file form: sorted keys, 4-blank indent.
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // calib_accel_set right after the opening brace at four blanks shows both the key order and the
  // indent width.
  EXPECT_NE(text.find("{\n    \"calib_accel_set\""), std::string::npos);
}

TEST_F(ProcessParamFiles, VariantHoldsOnlyDifferences) {
  const LogNum log(std::int64_t{1});
  ProcessParam_Store(Type_Meta{{"calib_gyro_x_bias", 0}, {"comment", "base"}}, kDate, log, std::nullopt, root);
  ProcessParam_Store(Type_Meta{{"calib_gyro_x_bias", 0.42}, {"comment", "base"}, {"calib_accel_x_scale", 1.0}}, kDate,
                     log, 3, root);
  const Value variant = read_json(ProcessParam_Path(kDate, log, 3, root));
  // The comment and the scale equal the base or default values and are left out; only the changed
  // bias is written.
  EXPECT_EQ(variant, Value(Dict{{"calib_gyro_x_bias", 0.42}}));

  const Type_Meta v3 = ProcessParam_Load(kDate, log, 3, root);
  EXPECT_EQ(META_GET(v3, "calib_gyro_x_bias"), Value(0.42));
  // Loading adds working keys the file does not hold: subnum and dir_out, the log subfolder.
  EXPECT_EQ(v3.at("subnum"), Value(3));
  EXPECT_EQ(v3.at("dir_out"), Value(getLogfileSubfolder(kDate, log, root)));
  EXPECT_EQ(META_GET(ProcessParam_Load(kDate, log, std::nullopt, root), "calib_gyro_x_bias"), Value(0));
  EXPECT_TRUE(ProcessParam_Exists(kDate, log, 3, root));
  EXPECT_FALSE(ProcessParam_Exists(kDate, log, 4, root));

  // The class loads the variant of its sub number; with path data the base values win.
  ProcessParam pp(kDate, log, 3, root);
  EXPECT_EQ(pp.get("calib_gyro_x_bias"), Value(0.42));
  const Type_Meta with_path = pp.get_meta(true);
  EXPECT_EQ(with_path.at("calib_gyro_x_bias"), Value(0));
  // The base file already exists, so is_first_create is not set.
  EXPECT_FALSE(with_path.contains("is_first_create"));
}

TEST_F(ProcessParamFiles, NullRemovesKeyAndStrayKeysAreDropped) {
  const LogNum log(std::int64_t{2});
  ProcessParam pp(kDate, log, std::nullopt, root);
  // Nothing exists yet for log 2, so load yields an empty meta and get_meta flags the first
  // creation.
  EXPECT_TRUE(pp.load().empty());  // no sub folder yet
  EXPECT_TRUE(pp.get_meta(true).at("is_first_create").as_bool());
  pp.set(Type_Meta{{"device_name", "Logger A"}, {"eventnum", 4}});
  EXPECT_EQ(pp.get_event_num(), Value(4));
  // Updating with null deletes the key from the file; a later load gives its null default.
  pp.update(Type_Meta{{"device_name", nullptr}});
  EXPECT_FALSE(read_json(pp.getpath() + "/process_param.json").as_dict().contains("device_name"));
  EXPECT_TRUE(META_GET(ProcessParam_Load(kDate, log, std::nullopt, root), "device_name").is_null());

  // A base file with working or unknown keys loads without them; the next store drops them.
  Dict stray = read_json(pp.getpath() + "/process_param.json").as_dict();
  stray.set("datestring", "1999-01-01");
  stray.set("dir_out", "/elsewhere");
  stray.set("unknown", 1);
  json_store_file(pp.getpath() + "/process_param.json", Value(stray));
  const Type_Meta loaded = ProcessParam_Load(kDate, log, std::nullopt, root);
  // On load datestring and dir_out are set from the file's location, overriding the values stored
  // in it.
  EXPECT_EQ(loaded.at("datestring"), Value(kDate));
  EXPECT_EQ(loaded.at("dir_out"), Value(pp.getpath()));
  EXPECT_FALSE(loaded.contains("unknown"));
  // Storing even an empty meta rewrites the base file, and the rewrite leaves out the working and
  // unknown keys.
  ProcessParam_Store_toPath(Type_Meta{}, pp.getpath());
  const Dict after = read_json(pp.getpath() + "/process_param.json").as_dict();
  EXPECT_FALSE(after.contains("unknown") || after.contains("datestring") || after.contains("dir_out"));
}

TEST_F(ProcessParamFiles, MissingAndDamagedFiles) {
  Type_Meta meta{{"dir_out", root + "/nowhere"}};
  // The folder does not exist, so false comes back and meta keeps its single key.
  EXPECT_FALSE(ProcessParam_Update_fromPath(meta));
  EXPECT_EQ(meta.size(), 1u);
  EXPECT_TRUE(ProcessParam_Load(kDate, LogNum(std::int64_t{9}), std::nullopt, root).empty());
  // Given only a meta, the store throws invalid_argument.
  EXPECT_THROW(ProcessParam_Store(Type_Meta{{"comment", "x"}}), std::invalid_argument);

  // A damaged base file is reported, not silently replaced by defaults.
  touch(std::string(kDate) + "/LOG05/process_param.json", "{ not json");
  const std::string folder = getLogfileSubfolder(kDate, LogNum(std::int64_t{5}), root);
  // The damaged base file fails to parse: the store throws JsonError, and the file keeps its
  // bytes.
  EXPECT_THROW(ProcessParam_Store_toPath(Type_Meta{{"comment", "x"}}, folder), JsonError);
  std::ifstream in(folder + "/process_param.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{ not json");
}
