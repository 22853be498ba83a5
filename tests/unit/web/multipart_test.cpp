// multipart/form-data bodies cut at every byte: an upload that arrived only in part is never
// taken for a complete one with fewer or shorter parts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "web/multipart.hpp"

using namespace mv::web;

namespace {

auto fields(const MultipartPart& p) { return std::tie(p.name, p.filename, p.offset, p.size); }

}  // namespace

TEST(Multipart, EveryPrefixIsRefusedOrTheWholeResult) {
  const std::string bodies[] = {
      "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi --XyZ\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.qdl\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\x01\r\n-\r\n--XyZ--\r\n",
      "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\n\r\n--XyZ--",
  };
  for (const std::string& body : bodies) {
    const auto whole = multipart_parse(body, "XyZ");
    ASSERT_TRUE(whole) << body;
    ASSERT_FALSE(whole->empty());
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
      const auto part = multipart_parse(std::string_view(body).substr(0, cut), "XyZ");
      if (!part) continue;
      ASSERT_EQ(part->size(), whole->size()) << "cut at " << cut;
      for (std::size_t i = 0; i < part->size(); ++i) EXPECT_EQ(fields((*part)[i]), fields((*whole)[i])) << cut;
    }
  }
}
