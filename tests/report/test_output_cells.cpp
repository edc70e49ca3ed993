// The display step's result cells: what each kind of field becomes, in the user's number format,
// and the fields that are no number, which the outputs either show as they stand (the table) or
// refuse with the field's text (the report, the Excel export).

#include "model/computation_fixture.h"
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

// The outputs take a computation's rows as numbers; they must show exactly what reading its row
// text gives, field by field, in either number format.
TEST(ResultCells, ValuesShowWhatTheRowTextReads)
{
    test::UtmOptions utm;
    utm.apply = true;
    utm.meanElev = true;
    utm.elevation = 1234.5;
    for (const test::UtmOptions& options : {test::UtmOptions{}, utm}) {
        const auto run = test::Compute(test::kWorkedExampleOnUtm, options, false);
        const TComputation& calc = run->calc;
        ASSERT_EQ(calc.FCalcValues.size(), calc.FCalcStrs.size());
        ASSERT_FALSE(calc.FCalcStrs.empty());
        for (const TNumberFormat& fmt : {TNumberFormat{"."}, TNumberFormat{","}}) {
            for (std::size_t i = 0; i < calc.FCalcStrs.size(); ++i) {
                const TResultCells text = MakeResultCells(calc.FCalcStrs[i], fmt);
                const TResultCells values = MakeResultCells(calc.FCalcValues[i], fmt);
                ASSERT_EQ(values.Count, text.Count);
                for (std::size_t f = 0; f < kResultRowFieldCount; ++f) {
                    const TResultCell& a = values.Cells[f];
                    const TResultCell& b = text.Cells[f];
                    const std::string where = "row " + std::to_string(i) + " field " + std::to_string(f);
                    EXPECT_EQ(a.Kind, b.Kind) << where;
                    if (fmt.DecimalSeparator == calc.FFormat.DecimalSeparator) // the row's own format
                        EXPECT_EQ(a.Written, b.Written) << where;
                    EXPECT_EQ(a.Text, b.Text) << where;
                    EXPECT_EQ(a.Value, b.Value) << where;
                    EXPECT_EQ(a.Decimals, b.Decimals) << where;
                    EXPECT_EQ(a.Grouped, b.Grouped) << where;
                }
            }
        }
    }
}

} // namespace
} // namespace vm
