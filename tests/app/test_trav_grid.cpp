// The input grid as a widget: layout, selection rule, keyboard, wheel, popup menu, editing,
// change notification, the input analysis wiring, its look and its speed.

#include "app/GridTyping.h"
#include "app/TravGrid.h"
#include "app/TravGridText.h"
#include "model/InputAnalysis.h"
#include "ui/ScriptedPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QItemSelection>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vm {
namespace {

// Exercises the traverse input grid through real Qt events on a shown window. The TravGridTest
// fixture builds a headerless grid, counts FOnChange calls in changes, and answers questions
// through scripted prompts. Each test then drives the grid with clicks, keys, wheel events, popup
// items or the editor's own menu. It checks stored and shown cell text, the cursor cell, the
// prompts asked, the change count and grabbed pixels. The cases assume odd rows take station input
// and even rows take leg input, with blocked cells holding kM exactly where IsBlockedCell says.
const std::string kM{kBlockedCellMarker};
// Colour the tests expect under the centre of a blocked cell, both in a viewport grab and in a
// whole-grid grab.
constexpr QColor kSkyBlue{166, 202, 240};

// Gives each test a fresh grid, so cursor, contents, editing flag and change count never carry
// over between tests.
class TravGridTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fixed size keeps click positions and pixel checks independent of the platform's
        // default window size.
        grid.resize(1000, 640);
        grid.SetShowHeaders(false);
        // FillUnselectedCell runs between BeginUpdate and EndUpdate. The FOnChange handler is
        // attached only afterwards, so this fill is never counted in changes.
        grid.BeginUpdate();
        grid.FillUnselectedCell();
        grid.EndUpdate();
        // Every call must come from the grid itself. Tests compare changes with the number of user
        // edits they expect, e.g. one Cut over two ranges counts once.
        grid.FOnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &grid);
            ++changes;
        };
        // Waiting for exposure means clicks, key presses and viewport grabs act on a painted
        // window. The ASSERT stops SetUp if the window never appears.
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void TearDown() override
    {
        // Tests that right-click leave the popup menu open, so it is hidden here before the grid
        // is destroyed.
        if (grid.PopupMenu()->isVisible())
            grid.PopupMenu()->hide();
    }
    // CellRect is in viewport coordinates, which is why clicks go to grid.viewport(). A grab of
    // the whole grid must add viewport()->pos().
    QPoint CellCenter(int col, int row) const { return grid.CellRect(col, row).center(); }
    // Returns the stored text, not the formatted text. Display formatting is checked separately
    // through ShownText and ReadAsDisplayText.
    std::string Cell(int col, int row) const { return grid.Worksheet().ReadAsText(col, row); }
    void Type(int col, int row, const QString& text) { test::TypeInto(grid, col, row, text); }
    void TypeWorkedExample() { test::TypeWorkedExample(grid); }

    // Declared before grid, so it is constructed before the grid and destroyed after it. Tests
    // fill answers in order and read back asked.
    test::ScriptedPrompts prompts;
    // With no parent, the grid is its own top-level window.
    TTravGrid grid{nullptr};
    int changes = 0;
};

TEST_F(TravGridTest, FreshLayout)
{
    const char* titles[] = {"No",       "Station", "Horizontal Angle", "Control Azimuth", "Horizontal Distance",
                            "Northing", "Easting"};
    const auto& s = grid.Worksheet();
    for (int col = 0; col < 7; ++col) {
        // Row 0 holds the column titles, all with the same background, white bold font and word
        // wrap.
        EXPECT_EQ(Cell(col, 0), titles[col]);
        const auto& f = s.CellFormat(col, 0);
        EXPECT_EQ(f.Background, (TsColor{9, 109, 178}));
        EXPECT_EQ(f.Font.Color, scWhite);
        EXPECT_EQ(f.Font.Style, TsFontStyle::Bold);
        EXPECT_TRUE(f.WordWrap);
    }
    for (int row = 1; row < kGridRowCount; ++row) {
        // Column 0 numbers the stations on odd rows up to 1997. For example, row 5 shows "3", row
        // 4 is empty, and row 1999 is odd but past 1997, so it is empty. ASSERT stops at the first
        // bad row rather than reporting thousands.
        ASSERT_EQ(Cell(0, row), row % 2 == 1 && row <= 1997 ? std::to_string((row + 1) / 2) : "") << row;
        for (int col = 1; col < kGridColCount; ++col)
            ASSERT_EQ(Cell(col, row) == kM, IsBlockedCell(col, row)) << col << "," << row;
    }
    // Each of columns 2 to 6 has one number format, checked on the first station row, the first
    // leg row and the last row.
    const char* formats[] = {"#0.000000", "#0.000000", "#0.0000", "#0.000", "#0.000"};
    for (int col = 2; col <= 6; ++col)
        for (int row : {1, 2, 1999})
            EXPECT_EQ(s.CellFormat(col, row).NumberFormat, formats[col - 2]) << col << "," << row;
    EXPECT_EQ(s.CellFormat(5, 9).Font.Color, scPurple);
    // Sizes scale with Ratio and are rounded. At Ratio 1.5, column 1 is lround(210) = 210 px wide
    // and a leg row is lround(37.5) = 38 px high.
    EXPECT_EQ(grid.columnWidth(1), static_cast<int>(std::lround(140 * grid.Ratio())));
    EXPECT_EQ(grid.rowHeight(0), static_cast<int>(std::lround(35 * grid.Ratio())));
    EXPECT_EQ(grid.rowHeight(1998), static_cast<int>(std::lround(25 * grid.Ratio())));
    // A fresh grid puts the cursor on the first station's name cell.
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);

    const QImage img = grid.viewport()->grab().toImage();
    const QRect blocked = grid.CellRect(2, 1);
    // (2,1) is blocked and painted sky blue. The free cell (1,3) is sampled 3 px inside its
    // top-left corner and must be white.
    EXPECT_EQ(img.pixelColor(blocked.center()), kSkyBlue);
    const QRect free = grid.CellRect(1, 3);
    EXPECT_EQ(img.pixelColor(free.left() + 3, free.top() + 3), QColor(Qt::white));
}

TEST_F(TravGridTest, ClicksOnRefusedCellsDoNotMove)
{
    // Start away from every cell clicked below, so any move would show.
    ASSERT_TRUE(grid.MoveToCell(5, 3));
    // A blocked cell, a title cell, a numbering cell and a leg-row cell in column 1: each click
    // must be refused.
    for (const QPoint cell : {QPoint(2, 1), QPoint(1, 0), QPoint(0, 3), QPoint(1, 2)}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(cell.x(), cell.y()));
        EXPECT_EQ(grid.Col(), 5) << cell.x() << "," << cell.y();
        EXPECT_EQ(grid.Row(), 3);
    }
    // A click on a leg cell that takes input does move the cursor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(3, 4));
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 4);
}

// One cursor-move case, named for its test. It starts at col,row, sends either a key with
// modifiers or a wheel step, and expects toCol,toRow.
struct MoveCase {
    const char* name;
    int col, row;
    int key; // Qt::Key, or 0 for the wheel
    Qt::KeyboardModifiers mods;
    int wheel; // -120 down, 120 up
    int toCol, toRow;
};
// Combining the fixture with the parameter gives every case its own freshly built grid.
class TravGridMoveTest : public TravGridTest, public ::testing::WithParamInterface<MoveCase> {};
TEST_P(TravGridMoveTest, Moves)
{
    const auto& c = GetParam();
    ASSERT_TRUE(grid.MoveToCell(c.col, c.row));
    if (c.key) {
        QTest::keyClick(&grid, static_cast<Qt::Key>(c.key), c.mods);
    } else {
        // The wheel step goes in angleDelta's y; the pixel delta stays empty. Position (50,50)
        // lies inside the viewport.
        QWheelEvent ev(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, c.wheel), Qt::NoButton, c.mods,
                       Qt::NoScrollPhase, false);
        const int scroll = grid.verticalScrollBar()->value();
        QApplication::sendEvent(grid.viewport(), &ev);
        // The grid must consume the wheel event rather than pass it on.
        EXPECT_TRUE(ev.isAccepted());
        // Where the case expects the cursor to stay (row 1 upward, rows 1998 and 1999 downward),
        // the scroll bar must not move either.
        if (c.row == c.toRow) {
            EXPECT_EQ(grid.verticalScrollBar()->value(), scroll) << "the wheel never scrolls by itself";
        }
    }
    EXPECT_EQ(grid.Col(), c.toCol);
    EXPECT_EQ(grid.Row(), c.toRow);
    // No move may leave an editor open.
    EXPECT_FALSE(grid.IsEditing());
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Walks, TravGridMoveTest, ::testing::Values(
    MoveCase{"UpBlockedAbove",     2, 3,    Qt::Key_Up,    {}, 0, 2, 3},
    MoveCase{"UpToFirstStation",   1, 3,    Qt::Key_Up,    {}, 0, 1, 1},
    MoveCase{"DownSkipsLegRow",    1, 1,    Qt::Key_Down,  {}, 0, 1, 3},
    MoveCase{"DownAtLastRow",      1, 1999, Qt::Key_Down,  {}, 0, 1, 1999},
    MoveCase{"UpFromLastRow",      5, 1999, Qt::Key_Up,    {}, 0, 5, 1997},
    MoveCase{"RightSkipsLegCols",  2, 3,    Qt::Key_Right, {}, 0, 5, 3},
    MoveCase{"RightInLegRow",      4, 2,    Qt::Key_Right, {}, 0, 7, 2},
    MoveCase{"LeftStopsAtCol1",    1, 3,    Qt::Key_Left,  {}, 0, 1, 3},
    MoveCase{"LeftBlockedInLeg",   3, 2,    Qt::Key_Left,  {}, 0, 3, 2},
    MoveCase{"ShiftIgnored",       5, 3,    Qt::Key_Left,  Qt::ShiftModifier, 0, 2, 3},
    MoveCase{"HomeInLegRow",       7, 2,    Qt::Key_Home,  {}, 0, 3, 2},
    MoveCase{"HomeInStationRow",   6, 3,    Qt::Key_Home,  {}, 0, 1, 3},
    MoveCase{"EndInStationRow",    1, 3,    Qt::Key_End,   {}, 0, 7, 3},
    MoveCase{"CtrlHomeToOrigin",   6, 99,   Qt::Key_Home,  Qt::ControlModifier, 0, 1, 1},
    MoveCase{"WheelDownLegRow",    3, 2,    0, {}, -120, 3, 4},
    MoveCase{"WheelUpStationRow",  1, 3,    0, {}, 120,  1, 1},
    MoveCase{"WheelUpAtRow1",      1, 1,    0, {}, 120,  1, 1},
    MoveCase{"WheelDownRow1998",   3, 1998, 0, {}, -120, 3, 1998},
    MoveCase{"WheelDownRow1999",   1, 1999, 0, {}, -120, 1, 1999},
    MoveCase{"WheelDownOntoBlocked", 2, 3,  0, {}, -120, 2, 5}
), [](const auto& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(TravGridTest, RightClickOpensPopupWithoutMoving)
{
    // Start on (5,3) so a move caused by the right click at (1,7) would show.
    ASSERT_TRUE(grid.MoveToCell(5, 3));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellCenter(1, 7));
    EXPECT_TRUE(grid.PopupMenu()->isVisible());
    EXPECT_EQ(grid.Col(), 5);
    EXPECT_EQ(grid.Row(), 3);
    // Separators are recorded as "-" so the list also checks where separators fall.
    QStringList captions;
    for (QAction* a : grid.PopupMenu()->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators count as items, so PopupItem indexes run 0 for editable, 2 Cut, 3 Copy, 4 Paste
    // and 6 compute.
    EXPECT_EQ(captions, QStringList({"&Grid editable", "-", "Cut", "&Copy", "&Paste", "-",
                                     "Com&pute Azimuht/Dist from fixed Control..."}));
    // Written straight to the worksheet, not typed, so no change is raised here.
    grid.Worksheet().WriteText(1, 1, "A");
    const auto before = grid.GetRowStrings();
    // With only a station name filled in, the compute item must leave every row as it was and
    // raise no change.
    grid.PopupItem(6)->trigger();
    EXPECT_EQ(grid.GetRowStrings(), before);
    EXPECT_EQ(changes, 0);
}

TEST_F(TravGridTest, GridEditableTogglesEditing)
{
    // Editing starts on, so the first trigger turns it off.
    QAction* editable = grid.PopupItem(0);
    EXPECT_TRUE(editable->isChecked());
    editable->trigger();
    EXPECT_FALSE(grid.Editing());
    EXPECT_FALSE(editable->isChecked());
    ASSERT_TRUE(grid.MoveToCell(1, 3));
    // With editing off, a typed letter neither opens an editor nor writes to the cell.
    QTest::keyClick(&grid, 'x');
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Cell(1, 3), "");
    editable->trigger();
    EXPECT_TRUE(grid.Editing());
    EXPECT_TRUE(editable->isChecked());
    // Turning editing back on lets typing write again.
    Type(1, 3, "B");
    EXPECT_EQ(Cell(1, 3), "B");
}

TEST_F(TravGridTest, UserChangesRaiseOnChangeLoadingDoesNot)
{
    Type(1, 1, "A");
    // One typed cell counts as one change.
    EXPECT_EQ(changes, 1);
    // Loading lines and clearing contents are not user edits, so the count stays at 1.
    grid.AssignLineStrings({"X\t\t\t\t\t\t"});
    grid.ClearContents();
    EXPECT_EQ(changes, 1);
    // Tab-separated fields fill columns from 1: P in column 1, three empty fields, q in column 5.
    QGuiApplication::clipboard()->setText("P\t\t\t\tq");
    grid.PopupItem(4)->trigger(); // Paste over empty cells asks nothing
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Cell(1, 1), "P");
    EXPECT_EQ(Cell(5, 1), "q");
    // Yes answers the question Cut asks before emptying a table that holds typed data.
    prompts.answers = {TPromptResult::Yes};
    grid.PopupItem(2)->trigger(); // Cut
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Cell(1, 1), "");
    // Cut copies the whole table, one row per line ended by \r. Row 1 gives seven fields, columns
    // 1 to 7.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("P\t\t\t\tq\t\t\r"));
    QGuiApplication::clipboard()->clear();
    grid.PasteTextFromClipboard();
    EXPECT_EQ(changes, 3) << "an empty clipboard pastes nothing";
    // Only Cut asked. Neither paste asked, the first because it covered only empty cells.
    EXPECT_EQ(prompts.asked.size(), 1u);
}

// The popup's Cut and Paste act on the whole table: they ask before typed data goes, and stay
// off while editing is off.
TEST_F(TravGridTest, PopupCutAndPasteAskBeforeTypedDataGoes)
{
    TypeWorkedExample();
    // Snapshot of the typed traverse; every refused action must leave it unchanged.
    const auto typed = grid.GetRowStrings();
    // Typing the worked example raised changes; only those from here on count.
    changes = 0;
    // Cut, Copy and Paste all act on the whole table, as their tooltips state.
    for (int item : {2, 3, 4})
        EXPECT_TRUE(grid.PopupItem(item)->toolTip().startsWith("Whole table:")) << item;

    // Cut: the question, No by default; anything but Yes keeps the table.
    for (TPromptResult answer : {TPromptResult::No, TPromptResult::Cancel}) {
        // One answer is scripted per trigger, and neither answer may empty the table.
        prompts.answers = {answer};
        grid.PopupItem(2)->trigger();
        EXPECT_EQ(grid.GetRowStrings(), typed);
    }
    ASSERT_EQ(prompts.asked.size(), 2u);
    // The question defaults to No, so Return alone keeps the data.
    EXPECT_EQ(prompts.asked[0].buttons, TPromptButtons::YesNoDefaultNo);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("Cut acts on the whole table")) << prompts.asked[0].text.toStdString();

    // Paste of one cell over station 1's name asks; No keeps it.
    QGuiApplication::clipboard()->setText("Z\r");
    // The paste would replace station A's typed name with Z. Answering No keeps A.
    prompts.answers = {TPromptResult::No};
    grid.PopupItem(4)->trigger();
    EXPECT_EQ(Cell(1, 1), "A");
    ASSERT_EQ(prompts.asked.size(), 3u);
    // The question counts the typed cells the paste would change and the stations whose rows they
    // lie in.
    EXPECT_TRUE(prompts.asked[2].text.contains("changes 1 typed cell, in the rows of one station"))
        << prompts.asked[2].text.toStdString();
    EXPECT_EQ(changes, 0);

    // The whole table pasted onto itself changes nothing and asks nothing.
    grid.PopupItem(3)->trigger();
    // Copy then Paste puts back identical text. Nothing would change, so nothing is asked and no
    // change is raised.
    grid.PopupItem(4)->trigger();
    EXPECT_EQ(prompts.asked.size(), 3u);
    EXPECT_EQ(changes, 0);

    // Editing off: Cut and Paste are disabled in the menu and do nothing if triggered anyway.
    grid.PopupItem(0)->trigger();
    // The menu is shown again so its enabled states are refreshed for editing off.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellCenter(1, 7));
    EXPECT_FALSE(grid.PopupItem(2)->isEnabled());
    // Copy stays enabled because it changes nothing.
    EXPECT_TRUE(grid.PopupItem(3)->isEnabled());
    EXPECT_FALSE(grid.PopupItem(4)->isEnabled());
    grid.PopupMenu()->hide();
    prompts.answers = {TPromptResult::Yes};
    // Triggering the disabled Cut directly must still neither ask nor empty the table.
    grid.PopupItem(2)->trigger();
    EXPECT_EQ(grid.GetRowStrings(), typed);
    // No new question was asked, so the disabled Cut did nothing at all.
    EXPECT_EQ(prompts.asked.size(), 3u);
    grid.PopupItem(0)->trigger();
    // With editing back on, the next showing of the menu enables Cut and Paste again.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellCenter(1, 7));
    EXPECT_TRUE(grid.PopupItem(2)->isEnabled());
    EXPECT_TRUE(grid.PopupItem(4)->isEnabled());
}

// Ctrl+V in an open editor: one cell's text joins the typed text; a block goes into the cells
// from the edited one, as without an editor; a block that does not fit keeps the typed text.
TEST_F(TravGridTest, PasteKeyInTheEditor)
{
    // Clipboard text, the cells expected afterwards as (column, row, text), and how many questions
    // are expected.
    struct Case {
        const char* clip;
        std::vector<std::tuple<int, int, std::string>> cells;
        std::size_t asked;
    };
    // In order: one cell adds to the typed N, giving NBX; a quoted cell's line break becomes a
    // space; a tab-separated row replaces the typed N and fills columns 1 to 6 of row 5; two rows
    // don't fit because (1,6) is blocked, so one question is asked and N stays.
    const Case cases[] = {
        {"BX\r\n", {{1, 5, "NBX"}, {2, 5, ""}}, 0},
        {"\"set up\nover\"\n", {{1, 5, "Nset up over"}}, 0},
        {"QA\t240.0003\t\t\t5000\t5000", {{1, 5, "QA"}, {2, 5, "240.0003"}, {5, 5, "5000"}, {6, 5, "5000"}}, 0},
        {"QA\nQB", {{1, 5, "N"}, {1, 6, kM}}, 1},
    };
    for (const Case& c : cases) {
        grid.ClearContents();
        prompts.asked.clear();
        QGuiApplication::clipboard()->setText(c.clip);
        ASSERT_TRUE(grid.MoveToCell(1, 5));
        // A letter typed on the cell opens the editor holding just that letter.
        QTest::keyClick(&grid, 'N');
        ASSERT_TRUE(grid.IsEditing());
        QTest::keyClick(grid.EditorWidget(), Qt::Key_V, Qt::ControlModifier);
        // A block paste can close the editor, so Return goes to the grid when no editor is left.
        QTest::keyClick(grid.IsEditing() ? grid.EditorWidget() : static_cast<QWidget*>(&grid), Qt::Key_Return);
        // Lets a deferred commit of the editor land before the cells are read.
        QCoreApplication::processEvents();
        for (const auto& [col, row, text] : c.cells)
            EXPECT_EQ(Cell(col, row), text) << c.clip << " at " << col << "," << row;
        EXPECT_EQ(prompts.asked.size(), c.asked) << c.clip;
    }
}

// The editor's own right-click menu pastes a block as the paste key does.
TEST_F(TravGridTest, EditorMenuPasteOfABlockFillsTheCells)
{
    // Two rows pasted from (1,5). Row 5 gets QA in column 1 and 5000 in column 5. Row 6's
    // "\t\t\t100" has four fields, so 100 lands in column 4.
    QGuiApplication::clipboard()->setText("QA\t\t\t\t5000\n\t\t\t100\n");
    ASSERT_TRUE(grid.MoveToCell(1, 5));
    QTest::keyClick(&grid, 'N');
    ASSERT_TRUE(grid.IsEditing());
    QWidget* editor = grid.EditorWidget();
    // The editor's context menu is requested by sending the event directly, as a right mouse click
    // would.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(editor, &menuEvent);
    // The menu opens as the active popup; a null result means no menu appeared.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    // The paste action is found by its shortcut suffix, so it is found whatever the caption's
    // wording.
    for (QAction* a : menu->actions())
        if (a->text().endsWith("\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    // The menu is closed by hand after its action has run.
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(1, 5), "QA");
    EXPECT_EQ(Cell(5, 5), "5000");
    EXPECT_EQ(Cell(4, 6), "100");
    // The block paste commits and closes the editor.
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(TravGridTest, TabWrapsToTheNextRowThatTakesInput)
{
    struct Case {
        int col, row;
        Qt::Key key;
        int toCol, toRow;
    };
    // Tab from a row's last input cell goes to the next row's first input cell: (7,1) to the leg
    // cell (3,2), and (7,2) to (1,3). Backtab goes the other way. (1,1) and (7,1999) have nowhere
    // to go and stay.
    const Case cases[] = {
        {7, 1, Qt::Key_Tab, 3, 2},       {7, 2, Qt::Key_Tab, 1, 3},     {6, 3, Qt::Key_Tab, 7, 3},
        {3, 2, Qt::Key_Backtab, 7, 1},   {1, 3, Qt::Key_Backtab, 7, 2}, {1, 1, Qt::Key_Backtab, 1, 1},
        {7, 1999, Qt::Key_Tab, 7, 1999},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(grid.MoveToCell(c.col, c.row));
        // Backtab is sent with Shift, as a keyboard delivers it.
        QTest::keyClick(&grid, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(grid.Col(), c.toCol) << c.col << "," << c.row;
        EXPECT_EQ(grid.Row(), c.toRow) << c.col << "," << c.row;
    }
}

TEST_F(TravGridTest, CopyCommitsTheOpenEditor)
{
    ASSERT_TRUE(grid.MoveToCell(1, 1));
    QTest::keyClick(&grid, 'Q');
    ASSERT_TRUE(grid.IsEditing());
    // Copy while the editor is open. The clipboard starting with "Q\t" shows the typed Q reached
    // the cell before copying.
    grid.PopupItem(3)->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Q\t"));
}

// The Edit commands work on the selected cells only, whatever ranges the selection holds.
TEST_F(TravGridTest, EditCommandsTouchOnlySelectedCells)
{
    TypeWorkedExample();
    const auto lines = grid.GetRowStrings();
    // Model indexes are (row, column). The selection is A at row 1 column 1, plus rows 7 to 9 of
    // columns 5 and 6.
    QItemSelection two;
    two.select(grid.model()->index(1, 1), grid.model()->index(1, 1)); // A
    two.select(grid.model()->index(7, 5), grid.model()->index(9, 6)); // D's and E's coordinates
    grid.selectionModel()->select(two, QItemSelectionModel::ClearAndSelect);
    changes = 0;

    // Copy spans the bounding block of rows 1 to 9 and columns 1 to 6. Unselected cells inside it
    // come out empty, e.g. B at (1,3), and so does the blocked (5,8).
    grid.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "A\t\t\t\t\t\r\t\t\t\t\t\r\t\t\t\t\t\r\t\t\t\t\t\r\t\t\t\t\t\r\t\t\t\t\t\r\t\t\t\t900\t1200\r\t\t\t\t\t\r"
              "\t\t\t\t1000\t1200\r");
    EXPECT_EQ(changes, 0);

    // With editing off, Cut, Delete and Paste on the selection all do nothing.
    grid.SetEditing(false);
    grid.CutSelection();
    grid.DeleteSelection();
    QGuiApplication::clipboard()->setText("Z");
    grid.PasteAtSelection();
    EXPECT_EQ(grid.GetRowStrings(), lines) << "editing off: nothing changes";
    EXPECT_EQ(changes, 0);

    grid.SetEditing(true);
    prompts.answers = {TPromptResult::Yes};
    grid.CutSelection();
    ASSERT_EQ(prompts.asked.size(), 1u) << "A and E are two stations";
    // Five typed cells: A plus the four coordinates 900, 1200, 1000 and 1200.
    EXPECT_EQ(prompts.asked[0].text.left(70), "Cut copies the selection to the clipboard and empties its 5 typed cell");
    // Emptying both ranges raises a single change.
    EXPECT_EQ(changes, 1) << "one change";
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(5, 7), "");
    EXPECT_EQ(Cell(6, 9), "");
    // Blocked cells inside a range keep their marker.
    EXPECT_EQ(Cell(5, 8), kM);
    EXPECT_EQ(Cell(1, 3), "B") << "between the ranges, not selected";
    EXPECT_EQ(Cell(1, 7), "D");
    EXPECT_EQ(Cell(5, 1), "1000");
    QGuiApplication::clipboard()->setText("Z");
    // The single-cell paste goes to the top-left selected cell, (1,1).
    grid.PasteAtSelection();
    EXPECT_EQ(Cell(1, 1), "Z") << "at the top-left selected cell";
    EXPECT_EQ(changes, 2);
}

// A number reads the same typed and after the project was saved and reopened: in its column's
// format.
TEST_F(TravGridTest, TypedNumbersShowAsTheyDoAfterReopening)
{
    // Typed text and the text expected on screen, each in its column's format. For example,
    // 100.010 in column 4 with "#0.0000" shows 100.0100, and 1000 in column 6 with "#0.000" shows
    // 1000.000.
    const std::pair<const char*, const char*> cases[] = {
        {"134.41080", "134.410800"}, {"100.010", "100.0100"}, {"1524191.5114", "1524191.511"}, {"1000", "1000.000"}};
    const int cols[] = {2, 4, 5, 6};
    const int rows[] = {3, 4, 3, 3};
    for (int i = 0; i < 4; ++i)
        Type(cols[i], rows[i], cases[i].first);
    const auto shown = [&](int i) { return grid.ShownText(cols[i], rows[i], grid.CellRect(cols[i], rows[i])); };
    std::vector<QString> typed;
    for (int i = 0; i < 4; ++i) {
        typed.push_back(shown(i));
        EXPECT_EQ(typed.back(), cases[i].second) << cases[i].first;
    }
    // Saves the lines, clears the grid and loads them back, standing in for save and reopen; the
    // shown text must match what was shown when typed.
    const auto lines = grid.GetRowStrings();
    grid.ClearContents();
    grid.AssignLineStrings(lines);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(i), typed[static_cast<std::size_t>(i)]) << cases[i].first;
}

// F2 and a double click edit the text as it stands: caret after it, nothing selected, so keys add
// to it. A key typed on the cell still replaces it. A number opens in its shortest form.
TEST_F(TravGridTest, F2AndDoubleClickPutTheCaretAfterTheText)
{
    Type(2, 5, "236.1531");
    Type(7, 5, "set up over nail");
    // The same checks run once opening the editor with F2 and once with a double click.
    for (const bool f2 : {true, false}) {
        SCOPED_TRACE(f2 ? "F2" : "double click");
        for (const auto& [col, text] : {std::pair{2, "236.1531"}, std::pair{7, "set up over nail"}}) {
            ASSERT_TRUE(grid.MoveToCell(col, 5));
            if (f2) {
                QTest::keyClick(&grid, Qt::Key_F2);
            } else {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(col, 5));
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(col, 5));
            }
            auto* line = qobject_cast<QLineEdit*>(grid.EditorWidget());
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(grid.IsEditing());
            // The editor opens with the stored text: the number as typed, already in its shortest
            // form here.
            EXPECT_EQ(line->text(), text);
            EXPECT_FALSE(line->hasSelectedText());
            EXPECT_EQ(line->cursorPosition(), line->text().size());
            // Escape closes the editor without committing. processEvents lets that finish before
            // the next cell.
            QTest::keyClick(line, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
    ASSERT_TRUE(grid.MoveToCell(2, 5));
    QTest::keyClick(&grid, Qt::Key_F2);
    // From 236.1531, two Backspaces leave 236.15, and typing 13 gives 236.1513. That proves the
    // caret started after the text.
    QTest::keyClick(grid.EditorWidget(), Qt::Key_Backspace);
    QTest::keyClick(grid.EditorWidget(), Qt::Key_Backspace);
    QTest::keyClicks(grid.EditorWidget(), "13");
    QTest::keyClick(grid.EditorWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(2, 5), "236.1513");
    Type(2, 5, "13");
    EXPECT_EQ(Cell(2, 5), "13") << "typing over the cell replaces it";
}

// Ctrl+A, Delete asks in a real message box with No as its default: a Delete key held down goes
// to the box and does nothing there, Return answers No and the traverse stays.
TEST_F(TravGridTest, DeleteQuestionKeepsTheTraverseAgainstHeldKeys)
{
    TypeWorkedExample();
    const auto lines = grid.GetRowStrings();
    changes = 0;
    // With no scripted prompts, the real message box is used, so its default button and key
    // handling are exercised.
    SetPrompts(nullptr); // the real message box
    QString text;
    int seen = 0;
    QTimer timer;
    // QMessageBox::exec blocks inside the Delete key press, so a 20 ms timer finds the modal box
    // and drives it.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (++seen == 1) // to look at, as the user sees it
            box->grab().toImage().save(QDir::tempPath() + "/vm_delete_question_" + QGuiApplication::platformName() +
                                       ".png");
        text = box->text();
        // Timer calls 1 to 3 press Delete in the box; call 4 stops the timer and presses Return,
        // choosing the default No.
        if (seen < 4) { // the key still held: auto-repeated Delete presses reach the box
            QTest::keyClick(box, Qt::Key_Delete, Qt::NoModifier);
            return;
        }
        timer.stop();
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer.start();
    // Ctrl+A selects the whole table, and Delete returns only after the box closes.
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Puts the scripted prompts back for the rest of the test and for TearDown.
    SetPrompts(&prompts);
    EXPECT_EQ(
        text,
        "Delete empties the 18 typed cells of the selection, in the rows of 5 stations.\nDo you want to empty them?");
    EXPECT_EQ(grid.GetRowStrings(), lines);
    EXPECT_EQ(changes, 0);
}

// A cell longer than one may be typed (a project file may hold one) opens whole in the editor
// and is kept whole; drawing it is no slower than a screen of text (the figure: bench_grid).
TEST_F(TravGridTest, AnOverlongLoadedCellIsKeptWhole)
{
    // 100000 characters, longer than typing allows, loaded through AssignLineStrings instead.
    const std::string note(100000, 'n');
    std::vector<std::string> lines(3);
    // The third line fills row 3: B in column 1, six tabs, then the note in column 7.
    lines[2] = "B\t\t\t\t\t\t" + note;
    grid.AssignLineStrings(lines);
    ASSERT_TRUE(grid.MoveToCell(7, 3));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(grid.EditorWidget());
    ASSERT_NE(line, nullptr);
    // The editor holds all 100000 characters, none cut off.
    EXPECT_EQ(line->text().size(), 100000);
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(7, 3), note);
    // Committing the unchanged text writes the note back whole and raises no change.
    EXPECT_EQ(changes, 0) << "nothing changed";
    const QImage img = grid.viewport()->grab().toImage();
    const QRect r = grid.CellRect(7, 3);
    bool ink = false;
    // Scans the middle line of the cell, 4 px in from each edge, for any non-white pixel.
    for (int x = r.left() + 4; x < r.right() - 4 && !ink; ++x)
        ink = img.pixelColor(x, r.center().y()) != QColor(Qt::white);
    EXPECT_TRUE(ink) << "the note shows";
}

TEST_F(TravGridTest, ClearTwiceLeavesAnEmptyList)
{
    // Puts one station in the list so the first Clear has something to remove. The second Clear
    // then runs on an empty list.
    grid.InputList().AddStation(std::make_unique<TInputStation>());
    grid.Clear();
    grid.Clear();
    EXPECT_EQ(grid.InputList().Count(), 0);
}

TEST_F(TravGridTest, TypedTraverseMatchesModelAnalysis)
{
    TypeWorkedExample();
    // Clear runs before the typed cell table is read and analysed.
    grid.Clear();
    const TCellTable& typed = grid.GetContainerArray();
    TInputList list;
    // The grid's analysis uses the grid's number format; the reference analysis below uses the
    // default.
    TInputAnalysis fromGrid(grid.NumberFormat());
    ASSERT_TRUE(fromGrid.DataColumnAnalization(typed, list));

    // Hand-built table with the worked example's cells, indexed [column][row].
    TCellTable cells = MakeLayoutTable();
    const auto put = [&](int col, int row, const char* t) {
        cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = t;
    };
    put(1, 1, "A"), put(5, 1, "1000"), put(6, 1, "1000");
    put(1, 3, "B"), put(2, 3, "270.0000"), put(5, 3, "1000"), put(6, 3, "1100");
    put(4, 4, "100.010");
    put(1, 5, "C"), put(2, 5, "90.0010");
    put(4, 6, "99.990");
    put(1, 7, "D"), put(2, 7, "90.0000"), put(5, 7, "900"), put(6, 7, "1200");
    put(1, 9, "E"), put(5, 9, "1000"), put(6, 9, "1200");
    TInputList expected;
    TInputAnalysis analysis;
    ASSERT_TRUE(analysis.DataColumnAnalization(cells, expected));

    EXPECT_EQ(fromGrid.FTraverseType, analysis.FTraverseType);
    // Five stations alternate with four legs, so even indexes are stations and odd indexes are
    // legs.
    ASSERT_EQ(list.Count(), 9);
    ASSERT_EQ(list.Count(), expected.Count());
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) {
            const auto* a = list.As<TInputStation>(i);
            const auto* b = expected.As<TInputStation>(i);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->FszStationName, b->FszStationName);
            EXPECT_EQ(a->FdObsHozAngle, b->FdObsHozAngle);
            EXPECT_EQ(a->FFFixedCoordinate, b->FFFixedCoordinate);
            EXPECT_EQ(a->FFUsedCoor, b->FFUsedCoor);
            EXPECT_EQ(a->FFixedCoord.North, b->FFixedCoord.North);
            EXPECT_EQ(a->FFixedCoord.East, b->FFixedCoord.East);
            EXPECT_EQ(a->FFShowHozAng, b->FFShowHozAng);
            EXPECT_EQ(a->FFShowCoor, b->FFShowCoor);
        } else {
            const auto* a = list.As<TInputLink>(i);
            const auto* b = expected.As<TInputLink>(i);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->FdObsHozDist, b->FdObsHozDist);
            EXPECT_EQ(a->FFUseHozDist, b->FFUseHozDist);
            EXPECT_EQ(a->FFFixedAzimuth, b->FFFixedAzimuth);
            EXPECT_EQ(a->FdFixedAzimuth, b->FdFixedAzimuth);
        }
    }
    // Index 4 is the third station, C.
    EXPECT_EQ(list.As<TInputStation>(4)->FszStationName, "C");
    // Typed as 90.0010, the cell is read as 90.001.
    EXPECT_EQ(typed[2][5], "90.001") << "a number cell is read in its shortest form";
}

TEST_F(TravGridTest, ScreenshotOfTypedTraverse)
{
    TypeWorkedExample();
    // Row 11 holds a sixth station with UTM-sized coordinates, the widest numbers the columns must
    // show.
    Type(5, 11, "1524191.511");
    Type(6, 11, "712345.678");
    Type(1, 11, "UTM1");
    // The cursor rests on a leg-free station cell, so it shows in the saved image.
    ASSERT_TRUE(grid.MoveToCell(2, 5));
    const QImage img = grid.grab().toImage();
    ASSERT_TRUE(img.save(QDir::tempPath() + "/vm_trav_grid.png"));
    const QString northing = QString::fromStdString(grid.Worksheet().ReadAsDisplayText(5, 11));
    EXPECT_EQ(northing, "1524191.511");
    // The font is taken from the cell's own style, as it is painted.
    const QFontMetrics fm(grid.GridModel()->StyleOf(grid.Worksheet().FindCell(5, 11)->FormatIndex).Font);
    // The text plus 6 px of margin must be narrower than column 5.
    EXPECT_LT(fm.horizontalAdvance(northing) + 6, grid.columnWidth(5)) << "a UTM northing fits its column";
    // The whole grid was grabbed, so the viewport's offset is added to the viewport-relative
    // CellRect.
    EXPECT_EQ(img.pixelColor(grid.CellRect(3, 3).center() + grid.viewport()->pos()), kSkyBlue);
}

} // namespace
} // namespace vm
