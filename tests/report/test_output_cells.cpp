// The display step's result cells: what each kind of field becomes in the user's number format,
// which rows carry a station number, and a value that is no number, which every output shows as
// the row writes it.

#include "report/HandRows.h"
#include "report/OutputCells.h"
#include "report/ReportText.h"

#include <gtest/gtest.h>

#include <limits>

namespace vm {
namespace {

TEST(ResultCells, EachKindOfField)
{
    // A station row and the line row after it, as the computation writes them.
    const auto rows = test::HandRows({"B\t270.00000\t-3.33333\t269.99907\t\t\t\t\t\t\t\t1234567.8884\t0.0\t",
                                      "\t\t\t\t179.99907\t100.010\t\t-100.00999\t0.0016\t\t\t\t\t"});
    const TNumberFormat comma{","};
    const TResultCells c = RowCells(rows, 0, comma);
    const TResultCells line = RowCells(rows, 1, comma);
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::Station)].Text, "B");
    const std::string deg = "\xC2\xB0"; // U+00B0 in UTF-8
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::ObservedAngle)].Text, "270" + deg + "00'00,0\"");
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::AdjustedAngle)].Text, "269" + deg + "59'56,7\"");
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::CorrectionSeconds)].NumberText(comma), "-3,33");
    EXPECT_EQ(line.Cells[FieldIndex(TResultField::ObservedDistance)].NumberText(comma), "100,010");
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::North)].NumberText(comma), "1.234.567,888");
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::North)].NumberText(kCoordinateTextFormat), "1,234,567.888");
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::East)].NumberText(comma), "0,000");
    EXPECT_TRUE(line.Cells[FieldIndex(TResultField::GridDistance)].Empty());
    EXPECT_FALSE(line.Cells[FieldIndex(TResultField::GridDistance)].Value);
    EXPECT_EQ(line.Cells[FieldIndex(TResultField::Latitude)].Written, "-100,00999000")
        << "as the row writes it, in the user's format";
}

TEST(ResultCells, StationRowsAreNumberedLinkRowsAreNot)
{
    const auto rows = test::HandRows({"A\t", "\t", "B\t", "\t", "C\t"});
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(RowCells(rows, i, {}).StationNumber, i % 2 == 0 ? static_cast<int>(i / 2 + 1) : 0) << "row " << i;
}

// No output may stop on such a field or show it otherwise than the others: each shows it as the
// row writes it.
TEST(ResultCells, AValueThatIsNoNumberIsShownAsTheRowWritesIt)
{
    std::vector<TResultValues> rows(1);
    rows[0].Station = "A";
    rows[0].Values.Add(TResultField::ObservedAngle, std::numeric_limits<double>::quiet_NaN());
    rows[0].Values.Add(TResultField::North, std::numeric_limits<double>::infinity());
    const TResultCells c = RowCells(rows, 0, {});
    for (const auto f : {TResultField::ObservedAngle, TResultField::North}) {
        EXPECT_FALSE(c.Cells[FieldIndex(f)].Value);
        EXPECT_FALSE(c.Cells[FieldIndex(f)].Empty());
        EXPECT_EQ(c.Cells[FieldIndex(f)].Text, c.Cells[FieldIndex(f)].Written);
        EXPECT_EQ(c.Cells[FieldIndex(f)].NumberText({}), c.Cells[FieldIndex(f)].Written);
    }
    EXPECT_EQ(c.Cells[FieldIndex(TResultField::ObservedAngle)].Text, "NaN");
}

} // namespace
} // namespace vm
