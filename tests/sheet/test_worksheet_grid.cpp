/*
 * Drives TsWorksheetGrid, a Qt table view over a TsWorksheet, through its item model, view sizes,
 * painting and user input. Changes made to the sheet behind the grid must reach the model, spans,
 * section sizes and headers, and BeginUpdate/EndUpdate batches them into one announcement.
 * VetoGrid overrides SelectCell to refuse one column and DrawCell to count paint calls. This shows
 * that mouse clicks, keyboard moves and editing all ask SelectCell, and that painting goes through
 * DrawCell. Tests that need real input or pixels show the widget and wait until it is exposed.
 */
#include "sheet/WorksheetGrid.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace vm {
namespace {

/// A grid that refuses one column, as the input grid refuses its blocked cells.
class VetoGrid : public TsWorksheetGrid {
  public:
    explicit VetoGrid(QWidget* parent = nullptr) : TsWorksheetGrid(parent) {}
    int refusedCol = 2;
    int drawCalls = 0;

  protected:
    // The refused column is checked before the base grid is asked, so the base rules still decide
    // for every other column.
    bool SelectCell(int col, int row) override { return col != refusedCol && TsWorksheetGrid::SelectCell(col, row); }
    void DrawCell(QPainter& p, int col, int row, const QRect& rect, const QStyleOptionViewItem& opt) override
    {
        // The call is counted before delegating, so a test can show that painting reaches this
        // hook.
        ++drawCalls;
        TsWorksheetGrid::DrawCell(p, col, row, rect, opt);
    }
};

/// Types as a user does: the first key opens the editor, the rest go into it.
void TypeIntoCell(TsWorksheetGrid& grid, const QString& text)
{
    // Only the first character is sent to the grid, as a Latin-1 key, where it opens the editor.
    // The rest are typed into the editor only if one opened, so with editing turned off nothing
    // more is sent.
    QTest::keyClick(&grid, text.at(0).toLatin1());
    if (auto* editor = grid.EditorWidget(); editor && text.size() > 1)
        QTest::keyClicks(editor, text.mid(1));
}

class WorksheetGridTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fixed size keeps cell geometry predictable for the click and pixel checks, on a sheet
        // of 5 columns by 20 rows.
        grid.resize(500, 300);
        grid.Worksheet().SetDimensions(5, 20);
    }
    // Click targets are in viewport coordinates, taken from the grid's own cell rectangle.
    QPoint CellCenter(int col, int row) { return grid.CellRect(col, row).center(); }
    VetoGrid grid;
};

TEST_F(WorksheetGridTest, ModelContractHoldsThroughSheetChanges)
{
    // In Fatal mode the tester aborts on any break of the model contract. Here the sheet grows to
    // 8 by 31 through WriteText(7,30), then shrinks to 3 by 10 inside a batch.
    QAbstractItemModelTester tester(grid.GridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto& s = grid.Worksheet();
    s.WriteText(1, 1, "BM1");
    s.WriteNumber(2, 1, 1.5);
    s.WriteText(7, 30, "grows the sheet");
    grid.BeginUpdate();
    s.SetDimensions(3, 10);
    s.WriteText(2, 9, "inside");
    grid.EndUpdate();
    EXPECT_EQ(grid.GridModel()->rowCount(), 10);
    EXPECT_EQ(grid.GridModel()->columnCount(), 3);
    EXPECT_EQ(grid.GridModel()->index(9, 2).data().toString(), "inside");
    EXPECT_FALSE(grid.GridModel()->setData(grid.GridModel()->index(1, 1), "x", Qt::DisplayRole))
        << "only the edit role writes";
}

// All 16000 writes and one recolour inside a batch yield a single dataChanged from model index
// (0,0) to (1999,7). Model indexes are row then column, the reverse of the sheet's calls.
TEST_F(WorksheetGridTest, UpdateBatchAnnouncesOneChange)
{
    grid.Worksheet().SetDimensions(8, 2000);
    QSignalSpy spy(grid.GridModel(), &QAbstractItemModel::dataChanged);
    grid.BeginUpdate();
    for (int row = 0; row < 2000; ++row)
        for (int col = 0; col < 8; ++col)
            grid.Worksheet().WriteText(col, row, "x");
    grid.Worksheet().WriteFontColor({0, 0, 7, 1999}, scNavy);
    EXPECT_EQ(spy.count(), 0) << "nothing is announced inside the batch";
    grid.EndUpdate();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toModelIndex(), grid.GridModel()->index(0, 0));
    EXPECT_EQ(spy.at(0).at(1).toModelIndex(), grid.GridModel()->index(1999, 7));
}

// A merge from (0,0) to (3,1) becomes a span of 4 columns and 2 rows. Custom widths and heights
// become section sizes, and unset rows use kDefaultRowHeightPx.
TEST_F(WorksheetGridTest, MergesSizesAndHeadersReachTheView)
{
    auto& s = grid.Worksheet();
    s.MergeCells({0, 0, 3, 1});
    s.SetColWidthPx(1, 140);
    s.SetRowHeightPx(2, 35);
    EXPECT_EQ(grid.columnSpan(0, 0), 4);
    EXPECT_EQ(grid.rowSpan(0, 0), 2);
    EXPECT_EQ(grid.columnWidth(1), 140);
    EXPECT_EQ(grid.rowHeight(2), 35);
    EXPECT_EQ(grid.rowHeight(3), static_cast<int>(TsWorksheet::kDefaultRowHeightPx));
    // Height changes made inside a batch are applied at EndUpdate, with the later 40 for row 0
    // winning over 25.
    grid.BeginUpdate();
    s.SetDefaultRowHeightPx(25);
    for (int row = 0; row < 20; ++row)
        s.SetRowHeightPx(row, 25);
    s.SetRowHeightPx(0, 40);
    grid.EndUpdate();
    EXPECT_EQ(grid.rowHeight(0), 40);
    EXPECT_EQ(grid.rowHeight(19), 25);
    // (2,1) lies inside the merge, so unmerging there restores a column span of 1.
    s.UnmergeCells(2, 1);
    EXPECT_EQ(grid.columnSpan(0, 0), 1);
    EXPECT_TRUE(grid.horizontalHeader()->isVisibleTo(&grid));
    grid.SetShowHeaders(false);
    EXPECT_FALSE(grid.horizontalHeader()->isVisibleTo(&grid));
    EXPECT_FALSE(grid.verticalHeader()->isVisibleTo(&grid));
    // Columns are lettered: index 0 is A, 25 is Z, 26 is AA, so 27 is AB.
    s.SetDimensions(30, 20);
    EXPECT_EQ(grid.GridModel()->headerData(27, Qt::Horizontal, Qt::DisplayRole).toString(), "AB");
}

// MoveToCell returns false for refused column 2. A click on (2,3) therefore leaves the current
// column at 1, while a click on (3,3) moves there.
TEST_F(WorksheetGridTest, VetoHoldsForMouseKeyboardAndEditing)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(grid.MoveToCell(1, 1));
    EXPECT_FALSE(grid.MoveToCell(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(2, 3));
    EXPECT_EQ(grid.Col(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(3, 3));
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 3);
    // Moving left from column 3 would land on refused column 2, so the current cell does not
    // change.
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 3) << "the default keyboard move respects the veto";
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(2, 3));
    EXPECT_FALSE(grid.IsEditing()) << "no editor on a refused cell";
}

// Column 3 has a number format, so "1524191.5114" typed there is stored as a number and shown as
// 1524191.511. "001" in unformatted column 1 stays text, and "abc" stays text even under the
// format. Each Return commits one edit, giving three cellEdited signals.
TEST_F(WorksheetGridTest, TypedTextBecomesNumberOnlyUnderANumberFormat)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto& s = grid.Worksheet();
    s.WriteNumberFormat({3, 0, 3, 19}, "#0.000");
    QSignalSpy edited(&grid, &TsWorksheetGrid::cellEdited);
    const auto type = [&](int col, int row, const char* text) {
        ASSERT_TRUE(grid.MoveToCell(col, row));
        TypeIntoCell(grid, text);
        QTest::keyClick(grid.EditorWidget(), Qt::Key_Return);
        // Pending events are processed so the commit from Return has taken effect before the next
        // cell is chosen or the sheet read.
        QCoreApplication::processEvents();
    };
    type(3, 2, "1524191.5114");
    type(1, 2, "001");
    type(3, 4, "abc");
    ASSERT_NE(s.FindCell(3, 2)->Number(), nullptr);
    EXPECT_EQ(s.ReadAsDisplayText(3, 2), "1524191.511");
    EXPECT_EQ(s.ReadAsText(1, 2), "001") << "station names keep their leading zeros";
    EXPECT_EQ(s.ReadAsText(3, 4), "abc");
    EXPECT_EQ(edited.count(), 3);

    // An open editor is written by CommitEditor, as before reading the sheet.
    ASSERT_TRUE(grid.MoveToCell(4, 5));
    TypeIntoCell(grid, "pending");
    // CommitEditor writes the open editor's text into the sheet without the Return key.
    grid.CommitEditor();
    EXPECT_EQ(s.ReadAsText(4, 5), "pending");
    // With editing turned off, a typed key opens no editor and writes nothing.
    grid.SetEditing(false);
    ASSERT_TRUE(grid.MoveToCell(4, 6));
    QTest::keyClick(&grid, 'x');
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(s.ReadAsText(4, 6), "");
}

// A name copied with its line break from another program must not carry the break into the cell:
// copied again as clipboard text it would split its row.
TEST_F(WorksheetGridTest, TextPastedIntoTheEditorStaysOnOneLine)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // "T" is typed first so the editor is open, then the clipboard is pasted and "!" is appended.
    // The final text shows both that line breaks were removed and where the cursor was left.
    const auto pasteInto = [&](int col, int row, const QString& clip) {
        QGuiApplication::clipboard()->setText(clip);
        ASSERT_TRUE(grid.MoveToCell(col, row));
        TypeIntoCell(grid, "T");
        auto* line = qobject_cast<QLineEdit*>(grid.EditorWidget());
        ASSERT_NE(line, nullptr);
        QTest::keySequence(line, QKeySequence::Paste);
        EXPECT_FALSE(line->text().contains('\n')) << line->text().toStdString();
        QTest::keyClicks(line, "!");
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    pasteInto(1, 1, "BX\n");
    EXPECT_EQ(grid.Worksheet().ReadAsText(1, 1), "TBX!") << "the cursor stays after the pasted text";
    // "B\r\nX\tY\r\n" loses its trailing break and turns the inner break and tab into spaces,
    // giving "B X Y" between "T" and "!".
    pasteInto(1, 2, "B\r\nX\tY\r\n");
    EXPECT_EQ(grid.Worksheet().ReadAsText(1, 2), "TB X Y!");
}

// Equal 90 px columns and hidden headers make cell rectangles match viewport pixels. The grab then
// samples the heading fill near its corner, several colours along its middle row where the text
// lies, and the red right border of (3,1).
TEST_F(WorksheetGridTest, DelegatePaintsBackgroundTextAndBorders)
{
    auto& s = grid.Worksheet();
    grid.SetShowHeaders(false);
    for (int col = 0; col < 5; ++col)
        s.SetColWidthPx(col, 90);
    s.WriteBackgroundColor({1, 1, 1, 1}, TsColor{9, 109, 178});
    s.WriteBorders({3, 1, 3, 1}, TsCellBorders::None().With(TsCellBorder::East));
    s.WriteBorderStyle({3, 1, 3, 1}, TsCellBorder::East, {TsLineStyle::Thick, TsColor{255, 0, 0}});
    s.WriteText(1, 1, "Heading");
    s.WriteFontColor({1, 1, 1, 1}, scWhite);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage img = grid.viewport()->grab().toImage();
    const QRect blue = grid.CellRect(1, 1);
    EXPECT_EQ(img.pixelColor(blue.left() + 2, blue.top() + 2), QColor(9, 109, 178));
    std::set<QRgb> colours;
    for (int x = blue.left(); x < blue.right(); ++x)
        colours.insert(img.pixel(x, blue.center().y()));
    EXPECT_GT(colours.size(), 2u) << "text drawn over the background";
    const QRect bordered = grid.CellRect(3, 1);
    EXPECT_EQ(img.pixelColor(bordered.right(), bordered.center().y()), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(bordered.right() - 2, bordered.center().y()), QColor(255, 0, 0)) << "thick is 3 px";
    EXPECT_GT(grid.drawCalls, 0) << "painting goes through the DrawCell hook";
}

// Column 1 is 60 px wide. 9.99e22 does not fit, so ShownText returns only '#' characters and puts
// the whole value in full. Text is cut rather than hashed, and 12.5 fits.
TEST_F(WorksheetGridTest, TooWideNumberShowsHashesAndTheWholeValueInTheTooltip)
{
    auto& s = grid.Worksheet();
    s.SetColWidthPx(1, 60);
    s.WriteNumber(1, 1, 9.99e22);
    s.WriteText(1, 2, "a long station name that is cut");
    s.WriteNumber(1, 3, 12.5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QString full;
    const QString shown = grid.ShownText(1, 1, grid.CellRect(1, 1), &full);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QString(shown.size(), '#')) << "never a number with its leading digits lost";
    EXPECT_EQ(full.toDouble(), 9.99e22);
    EXPECT_EQ(grid.ShownText(1, 2, grid.CellRect(1, 2)), "a long station name that is cut") << "text is only cut";
    EXPECT_EQ(grid.ShownText(1, 3, grid.CellRect(1, 3)), "12.5");

    // With a default font of size 40, 12.5 no longer fits in the same 60 px and turns to hashes,
    // so ShownText measures in the current font.
    TsFont big = s.DefaultFormat().Font;
    big.Size = 40;
    s.SetDefaultFont(big);
    const QString larger = grid.ShownText(1, 3, grid.CellRect(1, 3));
    EXPECT_EQ(larger, QString(larger.size(), '#')) << "measured again in the new font";
}

// F2 opens the editor on "BM1" and Return closes it unchanged, which must emit no cellEdited.
TEST_F(WorksheetGridTest, EditorClosedWithoutAChangeIsNoEdit)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.Worksheet().WriteText(1, 1, "BM1");
    QSignalSpy edited(&grid, &TsWorksheetGrid::cellEdited);
    ASSERT_TRUE(grid.MoveToCell(1, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.IsEditing());
    QTest::keyClick(grid.EditorWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(edited.count(), 0);
}

} // namespace
} // namespace vm
