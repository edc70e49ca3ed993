#pragma once
// Types into the input grid as a user does: a key on the cell opens the editor, Return commits.

#include "app/TravGrid.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace vm::test {

inline void TypeInto(TTravGrid& grid, int col, int row, const QString& text)
{
    ASSERT_TRUE(grid.MoveToCell(col, row)) << col << "," << row;
    QTest::keyClick(&grid, text.at(0).toLatin1());
    ASSERT_NE(grid.EditorWidget(), nullptr);
    QTest::keyClicks(grid.EditorWidget(), text.mid(1));
    QTest::keyClick(grid.EditorWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

/// The worked example: A and B, D and E fixed; B-C and C-D observed.
inline void TypeWorkedExample(TTravGrid& grid)
{
    auto t = [&](int col, int row, const char* text) { TypeInto(grid, col, row, text); };
    t(1, 1, "A"), t(5, 1, "1000"), t(6, 1, "1000");
    t(1, 3, "B"), t(2, 3, "270.0000"), t(5, 3, "1000"), t(6, 3, "1100");
    t(4, 4, "100.010");
    t(1, 5, "C"), t(2, 5, "90.0010");
    t(4, 6, "99.990");
    t(1, 7, "D"), t(2, 7, "90.0000"), t(5, 7, "900"), t(6, 7, "1200");
    t(1, 9, "E"), t(5, 9, "1000"), t(6, 9, "1200");
}

} // namespace vm::test
