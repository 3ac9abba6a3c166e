/*
 * Checks that ShapeArabic turns text in reading order into presentation forms in left-to-right
 * visual order, and that the UTF-8 conversions cope with malformed input. A table compares whole
 * outputs, while single tests look at one property each. Expected strings go through EncodeUtf8
 * too, so a change there also reaches the shaping cases.
 */
#include "engine/ui/arabic_shaper.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Lets the expected text be written as code points instead of raw bytes.
std::string U8(std::u32string_view s) { return EncodeUtf8(s); }

struct ShapeCase {
  // Becomes part of the test name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  std::string input;
  ArabicShapeOptions options;
  std::string expected;
};

class ArabicShaperTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ArabicShaperTest, ShapesIntoVisualPresentationForms) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(ShapeArabic(c.input, c.options), c.expected);
}

// Expected forms come from the Unicode presentation-form tables, written out by hand.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArabicShaperTest,
    ::testing::Values(
        // seen initial, lam-alef final ligature (its fill character dropped), meem isolated; reversed.
        ShapeCase{"ligature", "سلام", {}, U8(U"\uFEE1\uFEFC\uFEB3")},
        ShapeCase{"not_enough_coins",
                  "عملات غير كافية",
                  {},
                  U8(U"\uFE94\uFEF4\uFED3\uFE8E\uFEDB \uFEAE\uFEF4\uFECF \uFE95\uFEFC\uFEE4\uFECB")},
        ShapeCase{"western_digits_stay_left_to_right", "عدد 25", {}, U8(U"25 \uFEA9\uFEAA\uFECB")},
        ShapeCase{"hindu_digits_when_asked",
                  "عدد 25",
                  {.diacritics = false, .hinduDigits = true},
                  U8(U"\u0662\u0665 \uFEA9\uFEAA\uFECB")},
        ShapeCase{"diacritics_dropped", "سَلَامٌ", {}, U8(U"\uFEE1\uFEFC\uFEB3")},
        ShapeCase{"brackets_mirrored", "(سلام)", {}, U8(U"(\uFEE1\uFEFC\uFEB3)")},
        ShapeCase{"each_line_alone", "سلام\nعدد", {}, U8(U"\uFEE1\uFEFC\uFEB3\n\uFEA9\uFEAA\uFECB")},
        ShapeCase{"latin_unchanged", "Not Enough Coins! 40", {}, "Not Enough Coins! 40"},
        ShapeCase{"cjk_unchanged", "没有足够的硬币!", {}, "没有足够的硬币!"}, ShapeCase{"empty", "", {}, ""},
        ShapeCase{"malformed_bytes_replaced", "\xff\xc3", {}, U8(U"\uFFFD\uFFFD")}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

TEST(ArabicShaper, KeepsDiacriticsWhenAsked) {
  std::u32string out = DecodeUtf8(ShapeArabic("سَلَام", {.diacritics = true, .hinduDigits = false}));
  EXPECT_NE(out.find(U'\u064E'), std::u32string::npos);
  // U+0633 is the unshaped seen, which a presentation form must have replaced.
  EXPECT_EQ(out.find(U'\u0633'), std::u32string::npos) << "letters still shaped";
}

TEST(ArabicShaper, LatinRunInsideArabicKeepsItsOrder) {
  std::string out = ShapeArabic("مرحبا Bob 7");
  EXPECT_NE(out.find("Bob 7"), std::string::npos) << out;
  // The output is in visual order, so a later position means further right.
  EXPECT_GT(out.rfind("\uFE8E"), out.find("Bob")) << "the Arabic word sits right of the Latin run";
}

TEST(Utf8, RoundTripsEveryPlane) {
  // Covers encoded lengths of one to four bytes.
  std::u32string text = U"a\u00e9\u0645\u6ca1\U0001F600";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
}

TEST(Utf8, RefusesOverlongsSurrogatesAndTruncation) {
  // Each rejected byte gives its own U+FFFD, so two bytes give two.
  EXPECT_EQ(DecodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");            // overlong '/'
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a UTF-16 surrogate
  EXPECT_EQ(DecodeUtf8("ab\xe6\xb2"), U"ab\uFFFD\uFFFD");        // cut short
  EXPECT_EQ(EncodeUtf8(U"\xD800"), "\uFFFD");
}

}  // namespace
}  // namespace engine
