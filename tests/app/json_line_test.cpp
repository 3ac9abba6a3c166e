// The scenario runner's JSON lines stay valid JSON whatever bytes a key or a name holds.

#include "app/json_line.h"

#include <gtest/gtest.h>

namespace airtime {
namespace {

TEST(JsonLineQuote, KeepsUtf8AndEscapesEveryOtherByte) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"LevelBTNs 5", R"("LevelBTNs 5")"},
      {"quote\" back\\ nl\n tab\t \x01", R"("quote\" back\\ nl\n tab\t \u0001")"},
      {"bs\b ff\f cr\r \x1F", R"("bs\b ff\f cr\r \u001f")"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x8F\x8D",  // 2-, 3- and 4-byte sequences stay
       "\"Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x8F\x8D\""},
      {"\xFF", R"("\udcff")"},
      {"end\xC3", R"("end\udcc3")"},  // a sequence cut off by the end
      {"a\xE2\x82"
       "b",
       R"("a\udce2\udc82b")"},                                // cut off by an ASCII byte
      {"\xC0\xAF", R"("\udcc0\udcaf")"},                      // overlong '/'
      {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},            // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},  // past U+10FFFF
      {"\x80\xBF", R"("\udc80\udcbf")"},                      // continuation bytes alone
  };
  for (const auto& c : cases) EXPECT_EQ(JsonLine::Quote(c.in), c.out) << c.in;
}

TEST(JsonLineQuote, KeysAreEscapedLikeValues) {
  EXPECT_EQ(JsonLine().Field("bad\xFFkey", 3).Str(), R"({"bad\udcffkey":3})");
}

}  // namespace
}  // namespace airtime
