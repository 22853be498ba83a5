#include <gtest/gtest.h>

#include <cstdlib>

#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/setup_paths.hpp"
#include "test_util.hpp"
#include "value_print.hpp"

using namespace mv;

// Without a display the pickers count as cancelled: the logfiles-folder setup keeps the file's
// other keys and its folder, and the post-install setup leaves an existing folder alone.
TEST(SetupPaths, CancelledPickersKeepWhatIsThere) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  test::TempDir tmp;
  test::in_dir(tmp.path, [] {
    json_store_file("paths.json", Dict{{"DIR_LOGFILES", "/logs"}, {"PATH_DIADEM", "d.exe"}});
    PATH().DIR_LOGFILES = "/logs";
    Setup_ChangeLogfilesPath();
    EXPECT_EQ(json_load_file("paths.json"), Value(Dict{{"DIR_LOGFILES", "/logs"}, {"PATH_DIADEM", "d.exe"}}));
    EXPECT_EQ(PATH().DIR_LOGFILES, "/logs");
    Setup_PostInstall();
    EXPECT_EQ(json_load_file("paths.json")["DIR_LOGFILES"], Value("/logs"));
    Setup_User();
    EXPECT_EQ(json_load_file("paths.json"), Value(Dict{{"DIR_LOGFILES", ""}, {"PATH_DIADEM", ""}}));
  });
  PATH() = Paths{};
}
