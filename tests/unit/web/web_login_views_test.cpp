// Login challenge and tokens, view lists, upload names and download paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "web/multipart.hpp"
#include "web/request_guard.hpp"
#include "web/web_clients.hpp"
#include "web/web_files.hpp"
#include "web/web_login.hpp"
#include "web/web_views.hpp"

using namespace mv;
using namespace mv::web;
namespace fs = std::filesystem;

namespace {
// A millisecond clock the test moves by hand; once installed with set_clock_for_test, WebLogin
// reads it, so expiry is tested without waiting.
std::int64_t g_now = 1'000'000'000;
std::int64_t fake_now() { return g_now; }
}  // namespace

TEST(WebLogin, ChallengeNonceAndTokens) {
  WebLogin login;
  login.set_clock_for_test(&fake_now);
  // Only the SHA-256 hex digest of the password is configured; the login answer is the hex SHA-256
  // of that digest followed by the nonce as decimal text.
  const std::string digest = sha256_hex("secret");
  login.configure(Value(List{Value(Dict{{"user", "anna"}, {"pass", digest}, {"views", List{"view_settings"}}})}),
                  Value(List{Value(Dict{{"token", "perm-token"}, {"user", "anna"}})}));
  const std::string n = std::to_string(login.new_nonce());
  const std::string answer = sha256_hex(digest + n);
  std::string why;
  // A failed check uses up the nonce, so the correct answer with the same nonce fails next.
  EXPECT_FALSE(login.check_login("anna", sha256_hex(digest + "x"), n, &why));  // wrong answer uses the nonce up
  EXPECT_EQ(why, "Login: Fail - Incorrect Password");
  EXPECT_FALSE(login.check_login("anna", answer, n, &why));  // reused nonce
  EXPECT_EQ(why, "Login: Fail - nonce to old or unknown");

  const std::string n2 = std::to_string(login.new_nonce());
  EXPECT_FALSE(login.check_login("bob", answer, n2, &why));
  EXPECT_EQ(why, "Login: Fail - Unknown User");
  const std::string n3 = std::to_string(login.new_nonce());
  // On success check_login returns the user name.
  EXPECT_EQ(login.check_login("anna", sha256_hex(digest + n3), n3, &why), "anna");
  EXPECT_EQ(why, "Login: Passed");

  // Nonces and tokens expire after 15 minutes; permanent tokens never do.
  const std::string n4 = std::to_string(login.new_nonce());
  const std::string token = login.new_token("anna");
  // Tokens issued by new_token are 64 characters long.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(login.token_user(token), "anna");
  // One millisecond past kExpiryMs expires both the unused nonce n4 and the issued token, while
  // the configured permanent token still maps to anna.
  g_now += WebLogin::kExpiryMs + 1;
  EXPECT_FALSE(login.check_login("anna", sha256_hex(digest + n4), n4, &why));
  EXPECT_FALSE(login.token_user(token));
  EXPECT_EQ(login.token_user("perm-token"), "anna");
  EXPECT_FALSE(login.token_user(""));
  EXPECT_EQ(login.user_views("anna"), Value(List{"view_settings"}));
}

TEST(WebViews, ViewListsForOptionSets) {
  // getViewNames builds an ordered list of view names from a dict of option flags.
  auto names = [](Dict d) { return getViewNames(Value(std::move(d))); };
  using V = std::vector<std::string>;
  // view_logfiles brings view_logdata and view_lapdata_multi with it, ahead of view_settings.
  EXPECT_EQ(names({{"view_logfiles", true}, {"view_settings", true}}),
            (V{"view_logfiles", "view_logdata", "view_lapdata_multi", "view_settings"}));
  // debug adds view_state_vector after the log views and before view_settings.
  EXPECT_EQ(names({{"view_logfiles", true}, {"view_settings", true}, {"debug", true}}),
            (V{"view_logfiles", "view_logdata", "view_lapdata_multi", "view_state_vector", "view_settings"}));
  // The lap comparison comes with the log views, once, or alone when asked for.
  EXPECT_EQ(names({{"view_logfiles", true}, {"view_lapdata_multi", true}}),
            (V{"view_logfiles", "view_logdata", "view_lapdata_multi"}));
  EXPECT_EQ(names({{"view_lapdata_multi", true}}), (V{"view_lapdata_multi"}));
  EXPECT_EQ(names({}), V{});
  // The order comes from the function, not the dict: view_stream adds view_stream2, and
  // view_config comes before view_map and view_imu.
  EXPECT_EQ(names({{"view_overview", true},
                   {"view_stream", true},
                   {"view_imu", true},
                   {"view_state", true},
                   {"view_map", true},
                   {"view_charts", true},
                   {"view_config", true}}),
            (V{"view_overview", "view_stream", "view_stream2", "view_state", "view_config", "view_map", "view_imu",
               "view_charts"}));
  // With ser_only set, view_overview does not appear and view_serial_only does.
  EXPECT_EQ(names({{"view_overview", true}, {"ser_only", true}, {"view_settings", true}}),
            (V{"view_serial_only", "view_settings"}));
  // view_dev_db appears twice, so repeated names are not merged.
  EXPECT_EQ(names({{"db", true}, {"debug", true}, {"view_db_status", true}, {"dev", true}, {"view_dev_db", true}}),
            (V{"view_dev_db", "view_db_status", "view_dev_db", "view_state_vector"}));
  EXPECT_EQ(getViewIcon("view_logfiles"), "icon-collection");
  EXPECT_EQ(getViewIcon("view_base"), "icon-basic");

  Value opts(Dict{{"view_logfiles", true}, {"view_settings", true}});
  // The user default with no view list gets all four views the options give.
  EXPECT_EQ(getUserViews("default", Value(), opts).size(), 4u);
  // A named user gets the views of their list that the options also give, in the list's order;
  // view_map is not among the option views and drops out.
  EXPECT_EQ(getUserViews("anna", Value(List{"view_settings", "view_map", "view_logfiles"}), opts),
            (V{"view_settings", "view_logfiles"}));
  // A named user without a view list gets none.
  EXPECT_EQ(getUserViews("anna", Value(), opts), V{});

  // Here web_port is not passed on, while debug and files are.
  Value passed = getOptionsPassed(Value(Dict{{"debug", true}, {"files", true}, {"web_port", 5100}}));
  EXPECT_EQ(passed, Value(Dict{{"debug", true}, {"files", true}}));
}

TEST(WebViews, AllowedUploadNames) {
  struct Case {
    const char* name;
    bool allowed;
  };
  // The extension alone does not decide: nodate.zip and data.db are refused while 2023-05-01.zip
  // and export_2023.db pass, and LOGxx.qdl fails where LOG07.qdl passes.
  for (const Case& c :
       {Case{"2023-05-01.zip", true}, Case{"data.db", false}, Case{"export_2023.db", true}, Case{"LOG07.qdl", true},
        Case{"EventLog03.qel", true}, Case{"notes.pdf", false}, Case{"LOGxx.qdl", false}, Case{"nodate.zip", false}})
    EXPECT_EQ(allowed_file(c.name), c.allowed) << c.name;
}

TEST(WebFiles, SafeNamesAndDownloadPaths) {
  // Directory parts are stripped for both slash kinds, characters such as space and $ are dropped,
  // and a name of only dots or slashes becomes empty.
  EXPECT_EQ(secure_filename("../../LOG01.qdl"), "LOG01.qdl");
  EXPECT_EQ(secure_filename("..\\..\\LOG01.qdl"), "LOG01.qdl");
  EXPECT_EQ(secure_filename("a b$c.qdl"), "abc.qdl");
  EXPECT_EQ(secure_filename(".."), "");
  EXPECT_EQ(secure_filename("/"), "");

  fs::path base = fs::temp_directory_path() / ("mv_web_dl_" + std::to_string(::getpid()));
  fs::create_directories(base / "d0001");
  std::ofstream(base / "d0001" / "a.zip") << "x";
  // A file one level above base, to show that resolve_download never reaches outside base.
  std::ofstream(base.parent_path() / "mv_web_secret.txt") << "s";
  EXPECT_TRUE(resolve_download(base, "d0001/a.zip"));
  // Refused: climbing out with .., a folder, an absolute path, a missing file, and a ./ prefix, so
  // the path must be given in plain form.
  for (const char* bad : {"../mv_web_secret.txt", "d0001/../../mv_web_secret.txt", "d0001/..", "..", "d0001/",
                          "/etc/passwd", "d0001/missing.zip", "./d0001/a.zip"})
    EXPECT_FALSE(resolve_download(base, bad)) << bad;
  // d0001 already exists, and two calls give different folders named d plus four digits, five
  // characters in all.
  auto n1 = new_numbered_folder(base, "d", 4), n2 = new_numbered_folder(base, "d", 4);
  ASSERT_TRUE(n1 && n2);
  EXPECT_NE(*n1, *n2);
  EXPECT_EQ(n1->size(), 5u);
  fs::remove_all(base);
  fs::remove(base.parent_path() / "mv_web_secret.txt");
}

// check_origin_host returns an empty string when the request is allowed and a non-empty reason
// otherwise.
TEST(WebGuard, HostAndOrigin) {
  auto req = [](std::string host, std::string origin) {
    HttpRequest r;
    r.headers["host"] = host;
    if (!origin.empty()) r.headers["origin"] = origin;
    return r;
  };
  OriginPolicy local{5100, true};
  EXPECT_EQ(check_origin_host(req("127.0.0.1:5100", ""), local), "");
  EXPECT_EQ(check_origin_host(req("localhost:5100", "http://localhost:5100"), local), "");
  EXPECT_EQ(check_origin_host(req("[::1]:5100", "http://127.0.0.1:5100"), local), "");
  EXPECT_NE(check_origin_host(req("127.0.0.1:5100", "http://evil.example"), local), "");
  EXPECT_NE(check_origin_host(req("evil.example:5100", ""), local), "");
  EXPECT_NE(check_origin_host(req("127.0.0.1:5101", ""), local), "");
  EXPECT_NE(check_origin_host(req("127.0.0.1:5100", "null"), local), "");
  // Without the local-only flag any host on the port passes, but the origin must match it.
  OriginPolicy all{5100, false};
  EXPECT_EQ(check_origin_host(req("box.lan:5100", "http://box.lan:5100"), all), "");
  EXPECT_NE(check_origin_host(req("box.lan:5100", "http://evil.example"), all), "");
}

TEST(WebMisc, MultipartAndAges) {
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a;b.qdl\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\x01\x02\r\n\x03\r\n--XyZ--\r\n";
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=XyZ"), "XyZ");
  auto parts = multipart_parse(body, "XyZ");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[1].filename, "a;b.qdl");
  // offset and size locate the file bytes inside the body; the content's own CRLF stays, and only
  // the CRLF before the boundary is cut off.
  EXPECT_EQ(body.substr((*parts)[1].offset, (*parts)[1].size), "\x01\x02\r\n\x03");
  // Each prefix at least five bytes shorter than the body lacks the end of the closing boundary
  // and may be refused or give fewer parts, never both parts.
  for (std::size_t cut = 0; cut + 4 < body.size(); ++cut) {  // a cut body never yields the file part whole
    if (auto p = multipart_parse(body.substr(0, cut), "XyZ")) {
      EXPECT_LT(p->size(), 2u) << cut;
    }
  }
  // Ages are in milliseconds: 65000 is 65 s, shown as 1min 5sec; 3600000 is shown as just 1h, and
  // zero as 0sec.
  EXPECT_EQ(format_age(5000), "5sec");
  EXPECT_EQ(format_age(65000), "1min 5sec");
  EXPECT_EQ(format_age(3600000), "1h");
  EXPECT_EQ(format_age(0), "0sec");
}
