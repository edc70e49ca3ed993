// The display step's result cells: what each kind of field becomes, in the user's number format,
// and the fields that are no number, which the outputs either show as they stand (the table) or
// refuse with the field's text (the report, the Excel export).

#include "report/OutputCells.h"
#include "report/ReportText.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(ResultCells, EachKindOfField)
{
    // Station, observed angle, correction, adjusted angle, azimuth, observed distance, ...
    const std::string row =
        "B\t270,00000\t-3,33333\t269,99907\t179,99907\t100,010\t\t-100,00999\t0,0016\t\t\t1234567,8884\t0,0\t";
    const TResultCells c = MakeResultCells(row, TNumberFormat{","});
    ASSERT_EQ(c.Count, kResultRowFieldCount);
    EXPECT_EQ(c[TResultField::Station].Text, "B");
    const std::string deg = "\xC2\xB0"; // U+00B0 in UTF-8
    EXPECT_EQ(c[TResultField::ObservedAngle].Text, "270" + deg + "00'00,0\"");
    EXPECT_EQ(c[TResultField::AdjustedAngle].Text, "269" + deg + "59'56,7\"");
    EXPECT_EQ(c[TResultField::CorrectionSeconds].NumberText(TNumberFormat{","}), "-3,33");
    EXPECT_EQ(c[TResultField::ObservedDistance].NumberText(TNumberFormat{","}), "100,010");
    EXPECT_EQ(c[TResultField::North].NumberText(TNumberFormat{","}), "1.234.567,888");
    EXPECT_EQ(c[TResultField::North].NumberText(kCoordinateTextFormat), "1,234,567.888");
    EXPECT_EQ(c[TResultField::East].NumberText(TNumberFormat{","}), "0,000");
    EXPECT_TRUE(c[TResultField::GridDistance].Empty());
    EXPECT_FALSE(c[TResultField::GridDistance].Value);
    EXPECT_EQ(c[TResultField::Latitude].Written, "-100,00999") << "handed over as the row writes it";
}

TEST(ResultCells, AFieldThatIsNoNumber)
{
    const TResultCells c = MakeResultCells("A\tninety\t\t\t\t\t\t\t\t\t\t1e\t\t", {});
    const TResultCell& angle = c[TResultField::ObservedAngle];
    EXPECT_FALSE(angle.Value);
    EXPECT_EQ(angle.Text, "ninety");
    try {
        angle.Number();
        ADD_FAILURE() << "no number";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("\"ninety\""), std::string::npos) << e.what();
    }
    EXPECT_THROW((void)c[TResultField::North].NumberText({}), EConvertError);
}

} // namespace
} // namespace vm
