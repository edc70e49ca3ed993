// The about box's scrolling credits: the scroll state with a chosen line height, the markup,
// and the box's timer.

#include "app/dialogs/AboutBox.h"
#include "app/dialogs/DialogTestUtil.h"
#include "app/dialogs/ScrollingCredits.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vm {
namespace {

constexpr int kLineHeightPx = 10;
// 25 / 10 truncates to 2 whole lines, which NumLines() reports; the 5 px left over show part of a
// third line.
constexpr int kHeightPx = 25; // two whole lines

// One stored credit line and what parsing must give: the shown text, its style and whether it is a
// link. `name` becomes the test's suffix.
struct MarkupCase {
    const char* name;
    const char* stored;
    const char* text;
    TCreditStyle style;
    bool link;
};

class CreditMarkup : public ::testing::TestWithParam<MarkupCase> {};

// The cases show that spaces are trimmed before the prefix is read, only the first character
// counts as a prefix, and a link is recognised after the prefix is removed.
TEST_P(CreditMarkup, OnePrefixChoosesTheStyle)
{
    const MarkupCase& c = GetParam();
    const TCreditLine line = ParseCreditLine(c.stored);
    EXPECT_EQ(line.Text, c.text);
    EXPECT_EQ(line.Style, c.style);
    EXPECT_EQ(line.Link, c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CreditMarkup,
    ::testing::Values(MarkupCase{"Bold", "#Vornakel Max", "Vornakel Max", TCreditStyle::Bold, false},
                      MarkupCase{"ItalicTrimmed", "  @tools  ", "tools", TCreditStyle::Italic, false},
                      MarkupCase{"Blue", "$a", "a", TCreditStyle::Blue, false},
                      MarkupCase{"Red", "%b", "b", TCreditStyle::Red, false},
                      MarkupCase{"Purple", "^c", "c", TCreditStyle::Purple, false},
                      MarkupCase{"Green", "&version 2", "version 2", TCreditStyle::Green, false},
                      MarkupCase{"OnlyOnePrefix", "#@x", "@x", TCreditStyle::Bold, false},
                      MarkupCase{"OtherCharacterStays", "For Civil", "For Civil", TCreditStyle::Plain, false},
                      MarkupCase{"BlankDrawsNothing", " ", "", TCreditStyle::Plain, false},
                      MarkupCase{"Link", "https://example.invalid/a", "https://example.invalid/a", TCreditStyle::Plain,
                                 true},
                      MarkupCase{"LinkAfterPrefix", "$https://example.invalid/b", "https://example.invalid/b",
                                 TCreditStyle::Blue, true}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> ThreeLines()
{
    // Indices 0 to 3. Index 1 is blank, and index 3 is a link only once its "$" prefix is
    // stripped.
    return {"https://example.invalid/zero", " ", "https://example.invalid/two", "$https://example.invalid/three"};
}

TEST(ScrollingCredits, StartsBelowTheBottomAndMovesOnePixelPerTick)
{
    TScrollingCredits s(ThreeLines());
    s.Init(kHeightPx, kLineHeightPx);
    EXPECT_EQ(s.Offset(), kHeightPx);
    EXPECT_EQ(s.NumLines(), 2);
    s.Tick();
    EXPECT_EQ(s.Offset(), kHeightPx - 1);
    EXPECT_EQ(s.StartLine(), 0);
    // With offset 24 and 2 whole lines, EndLine is 0 + 2 + 1 = 3, the last index.
    EXPECT_EQ(s.EndLine(), 3) << "start + whole lines + 1, at most the last line";
    for (int i = 0; i < kHeightPx + 14; ++i)
        s.Tick();
    EXPECT_EQ(s.Offset(), -15);
    EXPECT_EQ(s.StartLine(), 1) << "line 0 has left at the top";
    EXPECT_EQ(s.LineTop(1), -5);

    // Re-fitting (a new showing, a resize) keeps the position.
    s.Init(kHeightPx, kLineHeightPx);
    EXPECT_EQ(s.Offset(), -15);
}

TEST(ScrollingCredits, WrapsToTheBottomAfterTheLastLineHasLeft)
{
    const int lines = static_cast<int>(ThreeLines().size());
    TScrollingCredits s(ThreeLines());
    s.Init(kHeightPx, kLineHeightPx);
    const int ticksUntilGone = kHeightPx + lines * kLineHeightPx;
    for (int i = 0; i < ticksUntilGone - 1; ++i)
        s.Tick();
    EXPECT_EQ(s.Offset(), -(lines * kLineHeightPx) + 1);
    EXPECT_EQ(s.StartLine(), lines - 1) << "the last line still shows its bottom pixel";
    s.Tick();
    // The 65th tick would leave no line visible, so the offset resets to the height, 25.
    EXPECT_EQ(s.Offset(), kHeightPx) << "starts again from the bottom edge";
    s.Tick();
    EXPECT_EQ(s.Offset(), kHeightPx - 1);
    EXPECT_EQ(s.StartLine(), 0);
}

TEST(ScrollingCredits, OnlyAStoredLinkLineUnderTheMouseReacts)
{
    TScrollingCredits s(ThreeLines());
    s.Init(kHeightPx, kLineHeightPx);
    for (int i = 0; i < kHeightPx; ++i)
        s.Tick(); // line 0 at the top edge
    // With offset 0 a mouse y maps to line y / 10: 25 gives 2, 35 gives 3, 15 gives 1 and 5 gives
    // 0.
    ASSERT_EQ(s.Offset(), 0);

    s.MouseMove(25);
    EXPECT_EQ(s.ActiveLine(), 2);
    EXPECT_TRUE(s.ActiveLineIsURL());
    EXPECT_EQ(s.ActiveLineText(), "https://example.invalid/two");

    s.MouseMove(35);
    EXPECT_EQ(s.ActiveLine(), 3);
    EXPECT_FALSE(s.ActiveLineIsURL()) << "drawn as a link, but the stored line starts with its prefix";
    s.MouseMove(15);
    EXPECT_FALSE(s.ActiveLineIsURL()) << "blank line";
    s.MouseMove(5);
    EXPECT_EQ(s.ActiveLine(), 0);
    EXPECT_FALSE(s.ActiveLineIsURL()) << "line 0 never counts";

    for (int i = 0; i < 5; ++i)
        s.Tick();
    // Five ticks make the offset -5. The mouse at -14 lies (-14 + 5) / 10 = -0.9 lines down, which
    // truncates to 0.
    s.MouseMove(s.Offset() - 9);
    EXPECT_EQ(s.ActiveLine(), 0) << "less than a line above line 0 truncates to 0";
    // Offset + 40 falls on index 4, past the last line.
    s.MouseMove(s.Offset() + 4 * kLineHeightPx);
    EXPECT_FALSE(s.ActiveLineIsURL()) << "below the last line";
}

TEST(AboutBox, CreditLinesCarryTheVersionAndNameNoOtherProduct)
{
    const QStringList lines = TfrmAboutBox::CreditLines();
    ASSERT_GE(lines.size(), 15);
    EXPECT_EQ(lines[0], "#Vornakel Max");
    EXPECT_EQ(lines[2], "&version 2.75.2.6376");
    EXPECT_EQ(lines[4], "For Civil/Surveyor");
    EXPECT_EQ(lines[12], "%Use to calculate single loop traverse.");
    EXPECT_EQ(lines[14], "&Design for usability.");
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains("http") || l.contains("www.")) << l.toStdString();
}

class AboutBoxWindow : public ::testing::Test {
  protected:
    // `owner` is declared first, so `box` is destroyed first and leaves its parent's children
    // before `owner` is destroyed.
    QWidget owner;
    TfrmAboutBox box{&owner};
};

// The timer used to keep running for the rest of the program after the box was closed.
TEST_F(AboutBoxWindow, ScrollsOnlyWhileShown)
{
    EXPECT_FALSE(box.ScrollText->Timer()->isActive());
    int offsetWhenClosed = 0;
    // WhileModal runs this lambda once exec() has started the box's event loop, which is when the
    // timer must be running.
    test::WhileModal(
        box,
        [&] {
            EXPECT_TRUE(box.ScrollText->Timer()->isActive());
            EXPECT_EQ(box.ScrollText->Timer()->interval(), 30);
            // A first showing starts the credits at the bottom edge, so the offset equals the
            // widget's height.
            EXPECT_EQ(box.ScrollText->Credits().Offset(), box.ScrollText->height());
            // 40 timer steps move the credits away from the start, so the second showing can prove
            // it resumes from the saved offset.
            for (int i = 0; i < 40; ++i)
                box.ScrollText->DoTimer();
            offsetWhenClosed = box.ScrollText->Credits().Offset();
            box.Button1->click();
        },
        [&] { box.exec(); });
    // After OK, both the timer and the widget's own active flag must be off.
    EXPECT_FALSE(box.ScrollText->Timer()->isActive());
    EXPECT_FALSE(box.ScrollText->IsActive());

    test::WhileModal(
        box,
        [&] {
            EXPECT_TRUE(box.ScrollText->Timer()->isActive());
            EXPECT_EQ(box.ScrollText->Credits().Offset(), offsetWhenClosed) << "keeps its position";
            // close() is a second way out and must stop the timer as well.
            box.close();
        },
        [&] { box.exec(); });
    EXPECT_FALSE(box.ScrollText->Timer()->isActive());
}

TEST_F(AboutBoxWindow, AClickOnALinkOpensIt)
{
    QStringList opened;
    // The URL opener is replaced so clicks are recorded instead of opening a browser.
    box.ScrollText->FOpenUrl = [&](const QString& url) { opened << url; };
    box.ScrollText->SetLines({"#Title", "https://example.invalid/x", "$https://example.invalid/y"});
    test::WhileModal(
        box,
        [&] {
            TScrollingText* t = box.ScrollText;
            while (t->Credits().Offset() > 0)
                t->DoTimer();
            // The vertical middle of a line: its top plus half the line height.
            const auto yOf = [&](int line) { return t->Credits().LineTop(line) + t->Credits().LineHeight() / 2; };
            QTest::mouseMove(t, QPoint(t->width() / 2, yOf(1)));
            EXPECT_EQ(t->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(t->width() / 2, yOf(1)));
            QTest::mouseMove(t, QPoint(t->width() / 2, yOf(2)));
            EXPECT_EQ(t->cursor().shape(), Qt::ArrowCursor);
            QTest::mouseClick(t, Qt::RightButton, {}, QPoint(t->width() / 2, yOf(2)));
            box.Button1->click();
        },
        [&] { box.exec(); });
    EXPECT_EQ(opened, QStringList{"https://example.invalid/x"});
}

TEST_F(AboutBoxWindow, Screenshot)
{
    test::WhileModal(
        box,
        [&] {
            EXPECT_EQ(box.size(), QSize(396, 253)) << "990 x 633 at 240 dpi";
            // Scroll until the title is near the top, so most credits show.
            while (box.ScrollText->Credits().Offset() > 8)
                box.ScrollText->DoTimer();
            test::ExpectNoClippedCaptions(box);
            const QRect b = box.Button1->geometry();
            // A 1 px tolerance allows for rounding when the widths are odd.
            EXPECT_NEAR(b.center().x(), box.width() / 2, 1) << "OK centred";
            EXPECT_TRUE(box.grab().save(test::ShotDir() + "/about.png"));
            box.Button1->click();
        },
        [&] { box.exec(); });
}

} // namespace
} // namespace vm
