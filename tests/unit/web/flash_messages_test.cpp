/*
 * Checks that flash messages written to one response come back from the browser's next request and
 * render escaped. flash_store writes one Set-Cookie header, echo_cookie acts as the browser by
 * copying its name=value pair into a cookie header beside another cookie, and flash_pending reads
 * the messages back. A forged cookie is shown to give at most eight messages of at most 200
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/flash_messages.hpp"

using namespace mv::web;

namespace {

// The request a browser sends back after receiving `res`'s cookie.
HttpRequest echo_cookie(const HttpResponse& res, const std::string& other = "theme=dark") {
  HttpRequest req;
  for (const auto& [k, v] : res.headers)
    if (k == "Set-Cookie") req.headers["cookie"] = other + "; " + v.substr(0, v.find(';'));
  return req;
}

}  // namespace

TEST(FlashMessages, RoundTripThroughTheCookieAndEscapedOnThePage) {
  const std::vector<std::string> sent = {"No file part", "a|b; c=d <script>", "100% done"};
  HttpResponse res;
  flash_store(res, sent);
  ASSERT_EQ(res.headers.size(), 1u);
  // The encoded value may hold no space, semicolon, comma or quote, so the first such character in
  // the header is the ';' that ends the value.
  EXPECT_EQ(res.headers[0].second.find_first_of(" ;,\"", 0), res.headers[0].second.find(';'))
      << "the cookie value holds no separators: " << res.headers[0].second;
  EXPECT_EQ(flash_pending(echo_cookie(res)), sent);
  EXPECT_EQ(flash_html({"x<y"}), "<ul class=flashes><li>x&lt;y</li></ul>");
  EXPECT_EQ(flash_html({}), "");

  HttpResponse cleared;
  flash_store(cleared, {});
  // An empty list sends Max-Age=0, so the browser drops the cookie; echo_cookie still sends back
  // whatever value part the header holds.
  EXPECT_NE(cleared.headers.at(0).second.find("Max-Age=0"), std::string::npos);
  EXPECT_TRUE(flash_pending(echo_cookie(cleared)).empty());
  EXPECT_TRUE(flash_pending(HttpRequest{}).empty());
}

TEST(FlashMessages, ForgedCookiesAreBounded) {
  HttpRequest req;
  req.headers["cookie"] =
      "mv_flash=" + std::string(5000, 'x') + "|ok|%zz|" + std::string(100, '|') + "|a|b|c|d|e|f|g|h|i";
  const std::vector<std::string> got = flash_pending(req);
  EXPECT_LE(got.size(), 8u);
  ASSERT_FALSE(got.empty());
  // The 5000-character part is dropped whole instead of being cut, so ok comes first.
  EXPECT_EQ(got[0], "ok");  // the oversized one is dropped
  for (const auto& m : got) EXPECT_LE(m.size(), 200u);
}
