/*
 * Tests the rounding helpers of satisfaction reports. RoundParts is run over a table of five
 * fixed-point parts and a total, and every part must come out as a whole number, with the parts
 * adding up to the rounded total. ShareOf and SatisfactionIndex are checked against percentages
 * rounded half to even.
 */
#include "questionnaires/QuestSatisfaction.h"

#include <gtest/gtest.h>

namespace {

// Lets table rows be written as decimals and turned into Fixed4 values.
Fixed4 fixed(double value)
{
    return ToFixed4(value);
}

// One table row: five parts and a total go in, and the whole numbers the parts and the total
// should become come out; what names the case in failure messages.
struct RoundPartsCase
{
    const char* what;
    std::array<double, 5> parts;
    double total;
    std::array<int, 5> expected;
    int expectedTotal;
};

class RoundPartsTest : public ::testing::TestWithParam<RoundPartsCase>
{
};

TEST_P(RoundPartsTest, PartsBecomeWholeNumbersAddingUpToTheTotal)
{
    const RoundPartsCase& c = GetParam();
    std::array<Fixed4, 5> parts{};
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i] = fixed(c.parts[i]);
    Fixed4 total = fixed(c.total);
    RoundParts(parts, total);
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i], Fixed4(c.expected[i]) * Fixed4One) << c.what << ", part " << i + 1;
    EXPECT_EQ(total, Fixed4(c.expectedTotal) * Fixed4One) << c.what;
}

// In "fractional total ends" the total 0.9 rounds up to 1 while each 0.3 rounds to 0, so the one
// unit owed goes to the first part.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundPartsTest,
    ::testing::Values(
        // 33, 33, 33 is one short: the third part was rounded down the most.
        RoundPartsCase{"thirds", {33.3, 33.3, 33.4, 0, 0}, 100, {33, 33, 34, 0, 0}, 100},
        RoundPartsCase{"halves go to even", {0.5, 1.5, 2.5, 0.5, 1}, 6, {1, 2, 2, 0, 1}, 6},
        // 1 + 1 + 1 is one over: the first of the parts rounded up the most loses it.
        RoundPartsCase{"over", {0.6, 0.6, 0.8, 0, 0}, 2, {0, 1, 1, 0, 0}, 2},
        RoundPartsCase{"fractional total ends", {0.3, 0.3, 0.3, 0, 0}, 0.9, {1, 0, 0, 0, 0}, 1},
        RoundPartsCase{"parts short of the total", {0.5, 0, 0.5, 0, 0}, 1, {1, 0, 0, 0, 0}, 1}));

TEST(QuestSharesTest, SharesAndTheIndexRoundHalvesToEven)
{
    EXPECT_DOUBLE_EQ(ShareOf(1, 32, 2), 3.12); // 3.125
    EXPECT_DOUBLE_EQ(ShareOf(3, 32, 2), 9.38); // 9.375
    EXPECT_DOUBLE_EQ(ShareOf(4, 7, 2), 57.14);
    EXPECT_DOUBLE_EQ(ShareOf(1, 8, 0), 12);    // 12.5
    EXPECT_DOUBLE_EQ(ShareOf(3, 8, 0), 38);    // 37.5
    EXPECT_DOUBLE_EQ(ShareOf(0.25, 1, 0), 25); // weighted answers
    EXPECT_DOUBLE_EQ(ShareOf(3, 0.5, 2), 0);   // no whole

    // Starting at -1 shows whether a successful call really wrote the index.
    double index = -1;
    ASSERT_TRUE(SatisfactionIndex({1, 0, 0, 0, 31}, index));
    EXPECT_DOUBLE_EQ(index, 3.12); // 100 / 32 = 3.125
    ASSERT_TRUE(SatisfactionIndex({2, 1, 0, 1, 0}, index));
    EXPECT_DOUBLE_EQ(index, 75); // (200 + 75 + 25) / 4
    // Three zero counts give no index, and the call returns false.
    EXPECT_FALSE(SatisfactionIndex({0, 0, 0}, index));
}

} // namespace
