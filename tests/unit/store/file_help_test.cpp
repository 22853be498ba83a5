/*
 * Tests file helpers in the StoreRoot temporary folder: JSON and text storage with their default
 * extensions, and copying and moving with overwrite flags and progress callbacks. Chunked reading,
 * human-readable sizes, and zipping and unzipping a folder are covered as well. The unzip tests
 * include an archive whose entries point outside the output folder or through links. Archives are
 * listed and built directly with libzip, so the helpers are checked against an independent reader.
 */
#include "store/file_help.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <set>

#include "core/file_io.hpp"
#include "store/zip_archive.hpp"
#include "store_fixture.hpp"

namespace mv::store {
namespace {

namespace fs = std::filesystem;

// Returns the text read; an unreadable file fails the current test without aborting it.
std::string read(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(read_text_file(p, s)) << p;
  return s;
}

TEST_F(StoreRoot, JsonAndTextFiles) {
  Dict d{{"b", Value(1)}, {"a", Value("ä")}};
  // "cfg" gets .json; by default keys are sorted, indented by four spaces and non-ASCII text is
  // kept as UTF-8, while the two true flags below give one line in insertion order with ä escaped.
  store_json(Value(d), "cfg", root);
  EXPECT_EQ(read(root_ / "cfg.json"), "{\n    \"a\": \"ä\",\n    \"b\": 1\n}");
  store_json(Value(d), "c2.json", root, true, true);
  EXPECT_EQ(read(root_ / "c2.json"), "{\"b\": 1, \"a\": \"\\u00e4\"}");
  // Merges into the stored file: b becomes 2, c is added and a is kept.
  update_json(Dict{{"b", Value(2)}, {"c", Value(true)}}, "cfg", root);
  Value v = load_json("cfg", root);
  EXPECT_EQ(v.as_dict().at("b").as_int(), 2);
  EXPECT_EQ(v.as_dict().at("a").as_string(), "ä");
  EXPECT_TRUE(exits_json("cfg", root));
  EXPECT_FALSE(exits_json("nope", root));
  // A missing file loads as an empty dict.
  EXPECT_TRUE(load_json("nope", root).as_dict().empty());

  // store_txt adds .txt and a trailing newline; a name that already has an extension, such as
  // log.csv, keeps it.
  store_txt("hello", "notes", root);
  EXPECT_EQ(read(root_ / "notes.txt"), "hello\n");
  store_txt("x", "log.csv", root);
  EXPECT_EQ(load_txt("log.csv", root), "x\n");
  // A missing text file loads as an empty string; the four files written here are cfg.json,
  // c2.json, notes.txt and log.csv.
  EXPECT_EQ(load_txt("missing", root), "");
  // Nothing but the targets: no temporary files left.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 4);
}

TEST_F(StoreRoot, CopyMoveDelete) {
  // 10000 bytes make the copy take three chunks.
  touch("src/a.bin", std::string(10000, 'a'));
  touch("dst/a.bin", "keep");
  std::vector<double> seen;
  auto cb = [&](double f) { seen.push_back(f); };
  // Without overwrite, an existing target gives nullopt, keeps its content and reports no
  // progress.
  EXPECT_EQ(file_copy_progress(root + "/src/a.bin", root + "/dst", false, {}, cb), std::nullopt);
  EXPECT_EQ(read(root_ / "dst/a.bin"), "keep");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(file_copy_progress(root + "/src/a.bin", root + "/dst", true, {}, cb), root + "/dst/a.bin");
  // One value per 4096-byte chunk: 4096/10000, 8192/10000, then 1.0 after the last 1808 bytes.
  EXPECT_EQ(seen, (std::vector<double>{4096 / 10000.0, 8192 / 10000.0, 1.0}));
  EXPECT_EQ(read(root_ / "dst/a.bin").size(), 10000u);

  // Moving the source's time 5 hours back shows that file_copy keeps it instead of stamping the
  // current time.
  fs::last_write_time(root_ / "src/a.bin", fs::file_time_type::clock::now() - std::chrono::hours(5));
  EXPECT_EQ(file_copy(root + "/src/a.bin", root + "/dst", true, "b.bin"), root + "/dst/b.bin");
  EXPECT_EQ(fs::last_write_time(root_ / "dst/b.bin"), fs::last_write_time(root_ / "src/a.bin"));
  // A new name containing ".." throws invalid_argument.
  EXPECT_THROW(file_copy(root + "/src/a.bin", root + "/dst", true, "../escape.bin"), std::invalid_argument);

  // Moving onto an existing a.bin without overwrite gives nullopt and leaves b.bin where it was.
  EXPECT_EQ(file_move(root + "/dst/b.bin", root + "/dst", false, "a.bin"), std::nullopt);
  EXPECT_EQ(file_move(root + "/dst/b.bin", root + "/src", true, "c.bin"), root + "/src/c.bin");
  EXPECT_FALSE(fs::exists(root_ / "dst/b.bin"));

  // Moving into an existing dst fails without the overwrite flag and succeeds with it, after which
  // c.bin from src is inside dst.
  EXPECT_FALSE(folder_move(root + "/src", root + "/dst"));
  EXPECT_TRUE(folder_move(root + "/src", root + "/dst", true));
  EXPECT_TRUE(fs::exists(root_ / "dst/c.bin"));
  fs::create_directories(root_ / "x");
  // With the new name y, dst ends up as x/y.
  EXPECT_TRUE(folder_move2(root + "/dst", root + "/x", false, "y"));
  EXPECT_TRUE(fs::exists(root_ / "x/y/c.bin"));
  // Deleting a folder or file that is not there must not throw.
  folder_delete(root + "/gone");
  file_delete(root + "/gone.txt");
}

TEST_F(StoreRoot, ChunkedReadAndSizes) {
  // For a 5 MiB file, the progress values 0.4, 0.8 and 1.0 correspond to 2 MiB chunks: 2/5, 4/5
  // and 5/5.
  touch("f", std::string(5 * 1024 * 1024, 'z'));
  std::vector<double> seen;
  auto bytes = load_file_bytes_progress(root + "/f", [&](double f) { seen.push_back(f); });
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 5u * 1024 * 1024);
  EXPECT_EQ(seen, (std::vector<double>{0.4, 0.8, 1.0}));
  // A missing file gives an empty optional.
  EXPECT_FALSE(load_file_bytes_progress(root + "/none", {}));
  // Values below 1024 are shown as bytes; larger ones use 1024-based units with two decimals, so
  // 1536 gives 1.50KB.
  EXPECT_EQ(file_get_filesize_human(0), "0 bytes");
  EXPECT_EQ(file_get_filesize_human(1023), "1023 bytes");
  EXPECT_EQ(file_get_filesize_human(1536), "1.50KB");
  EXPECT_EQ(file_get_filesize_human(5ull << 20), "5.00MB");
  EXPECT_EQ(file_get_filesize_human(3ull << 40), "3.00TB");
}

// zip_discard closes the archive without writing anything back.
std::set<std::string> entries(const std::string& archive) {
  std::set<std::string> out;
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  EXPECT_NE(za, nullptr);
  for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) out.insert(zip_get_name(za, i, 0));
  if (za) zip_discard(za);
  return out;
}

TEST_F(StoreRoot, ZipFolderAndUnzip) {
  touch("2021-07-17/LOG01.qdl", "raw");
  touch("2021-07-17/LOG01/LOG01_out.mat", "mat");
  touch("2021-07-17/skip.tmp", "t");
  // The expected entries below contain neither this link nor skip.tmp.
  fs::create_symlink("/etc/hostname", root_ / "2021-07-17/link");
  ZipOptions plain;
  plain.excluded_extensions = {"tmp"};
  // The default archive is named after the folder, placed beside it, and its entries carry the
  // folder name as a prefix.
  const std::string zipped = zip_folder(root + "/2021-07-17", plain);
  EXPECT_EQ(zipped, root + "/2021-07-17.zip");
  EXPECT_EQ(entries(zipped), (std::set<std::string>{"2021-07-17/LOG01.qdl", "2021-07-17/LOG01/LOG01_out.mat"}));

  ZipOptions named;
  named.zip_name = "named";
  named.output_folder = root + "/2021-07-17";
  // The filter gets each file name; without excluded extensions skip.tmp is kept, and named.zip,
  // written into the folder itself, is not among its own entries.
  named.filter = [](const std::string& n) { return n != "LOG01_out.mat"; };
  EXPECT_EQ(zip_folder(root + "/2021-07-17", named), root + "/2021-07-17/named.zip");
  EXPECT_EQ(entries(root + "/2021-07-17/named.zip"),
            (std::set<std::string>{"2021-07-17/LOG01.qdl", "2021-07-17/skip.tmp"}));

  // unzip returns the output folder, or nullopt for a missing archive.
  EXPECT_EQ(unzip(zipped, root + "/out"), root + "/out");
  EXPECT_EQ(read(root_ / "out/2021-07-17/LOG01/LOG01_out.mat"), "mat");
  EXPECT_EQ(unzip(root + "/none.zip"), std::nullopt);
}

TEST_F(StoreRoot, MaliciousZipExtractsNothingOutside) {
  const std::string archive = root + "/evil.zip";
  int err = 0;
  // Entries use "..", an absolute path and a Windows drive path; there is also a symbolic-link
  // entry with a file below it, and one normal file.
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  const char* payload = "owned";
  auto add = [&](const char* name) {
    zip_source_t* s = zip_source_buffer(za, payload, 5, 0);
    return zip_file_add(za, name, s, 0);
  };
  add("../x");
  add("a/../../y");
  add(("/" + root + "/abs").c_str());
  add("C:\\win");
  zip_int64_t link = add("lnk");
  // Unix mode S_IFLNK in the high 16 bits of the external attributes marks lnk as a symbolic link
  // whose target is the payload text.
  zip_file_set_external_attributes(za, link, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  add("lnk/inner");
  add("ok/fine.txt");
  ASSERT_EQ(zip_close(za), 0);

  fs::create_directories(root_ / "out");
  // pre links to root, so the entry pre/via_link would land in root if the link were followed.
  fs::create_symlink(root_, root_ / "out/pre");  // an existing link inside the output folder
  za = zip_open(archive.c_str(), 0, &err);
  zip_source_t* s = zip_source_buffer(za, payload, 5, 0);
  zip_file_add(za, "pre/via_link", s, 0);
  ASSERT_EQ(zip_close(za), 0);

  // Extraction still succeeds for the normal entry.
  EXPECT_EQ(unzip(archive, root + "/out"), root + "/out");
  EXPECT_EQ(read(root_ / "out/ok/fine.txt"), "owned");
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(root_ / "y"));
  EXPECT_FALSE(fs::exists(root_ / "abs"));
  EXPECT_FALSE(fs::exists(root_ / "via_link"));
  EXPECT_FALSE(fs::is_symlink(root_ / "out/lnk"));
  std::set<std::string> top;
  for (const auto& e : fs::directory_iterator(root_)) top.insert(e.path().filename().string());
  // Root must hold only the archive and the output folder.
  EXPECT_EQ(top, (std::set<std::string>{"evil.zip", "out"}));
}

}  // namespace
}  // namespace mv::store
