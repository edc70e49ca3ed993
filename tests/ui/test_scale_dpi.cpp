/*
 * Checks that MulDivRound scales an integer by num/den and rounds halves away from zero, that
 * ScaleDPI rescales a widget's geometry and that of every descendant in place, each axis by its
 * own target dpi, and that the logical-resolution ratio leaves sizes as written at 96 dpi.
 */
#include "ui/ScaleDpi.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace vm {
namespace {

// One rounding case; `name` becomes the test's suffix through the instantiation's name generator.
struct MulDivCase {
    const char* name;
    int v, num, den, expected;
};
class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};
TEST_P(MulDivTest, RoundsHalfAwayFromZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(MulDivRound(c.v, c.num, c.den), c.expected);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Scale, MulDivTest, ::testing::Values(
    MulDivCase{"Left5At144",      5, 144, 96, 8},   // 7.5 rounds up
    MulDivCase{"Width65At144",   65, 144, 96, 98},  // 97.5 rounds up
    MulDivCase{"NegativeHalf",   -5, 144, 96, -8},  // away from zero
    MulDivCase{"Same",          100,  96, 96, 100},
    MulDivCase{"Down",          240,  96, 240, 96}, // a 240-dpi design at 96
    MulDivCase{"ZeroDenominator", 7,  96,  0, 7}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST(ScaleDPI, ScalesTheWholeTreeInPlace)
{
    QWidget window;
    window.setGeometry(10, 20, 400, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(5, 5, 65, 40);
    auto* button = new QWidget(panel);
    button->setGeometry(2, 3, 50, 21);
    auto* leaf = new QWidget(&window);
    leaf->setGeometry(100, 100, 10, 10);

    ScaleDPI(&window, 96, 96, 96);
    EXPECT_EQ(panel->geometry(), QRect(5, 5, 65, 40)) << "same resolution: nothing changes";

    // 96 to 144 multiplies by 1.5: the window's 10, 20, 400, 300 become 15, 30, 600, 450; the
    // panel's 5 and 65 give 7.5 and 97.5, rounded to 8 and 98.
    ScaleDPI(&window, 96, 144, 144);
    EXPECT_EQ(window.geometry(), QRect(15, 30, 600, 450));
    EXPECT_EQ(panel->geometry(), QRect(8, 8, 98, 60));
    EXPECT_EQ(button->geometry(), QRect(3, 5, 75, 32)) << "grandchildren too (4.5 and 31.5 round up)";
    EXPECT_EQ(leaf->geometry(), QRect(150, 150, 15, 15));

    // Only the x axis changes, by 192/96 = 2: 150 and 15 become 300 and 30, while y stays at 150
    // and 15.
    ScaleDPI(leaf, 96, 192, 96);
    EXPECT_EQ(leaf->geometry(), QRect(300, 150, 30, 15)) << "a control alone, each axis by its own dpi";
}

TEST(ScaleDPI, RatioFollowsTheLogicalResolution)
{
    // Offscreen and most desktops report 96 logical dpi: sizes in code stay as written.
    const double ratio = ComputeRatio();
    EXPECT_GT(ratio, 0.0);
    EXPECT_DOUBLE_EQ(DesignToLogical(240), 96.0);
    QWidget w;
    w.setGeometry(0, 0, 50, 50);
    // Only where the ratio is exactly 1 is the geometry known to stay unchanged.
    if (ratio == 1.0) {
        ScaleDPI(&w, 96);
        EXPECT_EQ(w.geometry(), QRect(0, 0, 50, 50));
    }
}

} // namespace
} // namespace vm
