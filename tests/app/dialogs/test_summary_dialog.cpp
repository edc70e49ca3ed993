// The summary dialog's texts, and the dialog showing them.

#include "app/dialogs/DialogTestUtil.h"
#include "app/dialogs/SummaryDialog.h"
#include "app/dialogs/SummaryText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vm {
namespace {

using Lines = std::vector<std::string>;
// The degree sign as UTF-8 bytes, so expectations can be built as std::string.
const std::string kDeg = "\xC2\xB0"; // U+00B0 in UTF-8

TSummaryResult Summary(TDoubleArray errors, TDoubleArray corrections, bool utm, bool meanElev)
{
    TSummaryResult s;
    s.NumberOfStation = 11;
    s.ErrorAngles = std::move(errors);
    s.CorrAngles = std::move(corrections);
    s.UTMTraverse = utm;
    s.UsedMeanElev = meanElev;
    s.MeanLatitude = 13.7563; // 13 deg 45' 22.68"
    s.MeanElevation = 250.5;
    s.SumOfObservedDist = 1234.5678;
    s.SumOfGridDist = 1234.4321;
    s.ErrorNorthing = -0.0123;
    s.ErrorEasting = 0.0004;
    s.Misclosure = 0.0123065;
    s.ClosingRatio = 12345.6;
    s.AngularCheck = !s.ErrorAngles.empty();
    s.LinearCheck = true;
    return s;
}

struct SummaryCase {
    const char* name;
    TSummaryResult summary;
    std::string meanLat, meanElev;
    Lines errorLines, corrLines;
};

class SummaryTexts : public ::testing::TestWithParam<SummaryCase> {};

/// Without a section between two control azimuths the lists say that no angle was checked.
const std::vector<std::string> kNoAngularCheck{"Error angle = not computed (no closing azimuth)"};
// These single lines stand in for the error and correction lists when no error angle was given.
const std::vector<std::string> kNoAngleCorrection{"Correction angle = not computed"};

// Besides the per-case latitude, elevation and lists, the distance and closure texts come from the
// fixed values in Summary, so they are checked against constant strings.
TEST_P(SummaryTexts, ShowTheSummary)
{
    const SummaryCase& c = GetParam();
    const TSummaryTexts t = MakeSummaryTexts(c.summary);
    EXPECT_EQ(t.MeanLat, c.meanLat);
    EXPECT_EQ(t.MeanElev, c.meanElev);
    EXPECT_EQ(t.ErrorLines, c.errorLines);
    EXPECT_EQ(t.CorrLines, c.corrLines);
    EXPECT_EQ(t.SumObsDist, "1234.568 m.");
    EXPECT_EQ(t.SumGridDist, c.summary.UTMTraverse ? "1234.432 m." : "") << "no grid distance on the ground";
    EXPECT_EQ(t.ErrNorth, "-0.012 m.");
    EXPECT_EQ(t.ErrEast, "0.000 m.") << "no minus sign on a value that rounds to 0";
    EXPECT_EQ(t.Misclosure, "0.012 m.");
    EXPECT_EQ(t.ClosRatio, " 1 : 12346");
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SummaryTexts,
    ::testing::Values(SummaryCase{"NoSectionsSideShot", Summary({}, {}, false, false), " -    ", " -    m.",
                                  kNoAngularCheck, kNoAngleCorrection},
                      SummaryCase{"OneSectionOnTheGround",
                                  Summary({0.001}, {-0.0005, -0.0005}, false, false),
                                  " -    ",
                                  " -    m.",
                                  {"Error angle section  1 = 3.60  second."},
                                  {"Correction angle section  1 = -1.80  second.",
                                   "Correction angle section  2 = -1.80  second."}},
                      SummaryCase{"TwoSectionsUtmWithConstantFactor",
                                  Summary({0.0002, -1e-7}, {0.0001}, true, false),
                                  " -    ",
                                  " -    m.",
                                  {"Error angle section  1 = 0.72  second.", "Error angle section  2 = 0.00  second."},
                                  {"Correction angle section  1 = 0.36  second."}},
                      SummaryCase{"ThreeSectionsUtmFromMeanElevation",
                                  Summary({0.001, -0.0005, 0}, {}, true, true),
                                  "13" + kDeg + "45'22.7\"",
                                  "250.500 m.",
                                  {"Error angle section  1 = 3.60  second.", "Error angle section  2 = -1.80  second.",
                                   "Error angle section  3 = 0.00  second."},
                                  {}},
                      // A mean elevation without the UTM grid shows the elevation but no latitude.
                      SummaryCase{"MeanElevationWithoutUtm", Summary({}, {}, false, true), " -    ", "250.500 m.",
                                  kNoAngularCheck, kNoAngleCorrection}),
    [](const auto& info) { return std::string(info.param.name); });

// The separator passed in is used for latitude seconds, elevation, angle lines and distances
// alike.
TEST(SummaryTextsFormat, UseTheUsersDecimalSeparator)
{
    const TSummaryTexts t = MakeSummaryTexts(Summary({0.001}, {}, true, true), TNumberFormat{","});
    EXPECT_EQ(t.MeanLat, "13" + kDeg + "45'22,7\"");
    EXPECT_EQ(t.MeanElev, "250,500 m.");
    EXPECT_EQ(t.ErrorLines, Lines{"Error angle section  1 = 3,60  second."});
    EXPECT_EQ(t.SumObsDist, "1234,568 m.");
}

class SummaryDialog : public ::testing::Test {
  protected:
    QWidget owner;
    TfrmSummary dlg{&owner};

    // Fixing "." here makes the expected texts with a decimal point hold for every dialog test.
    void SetUp() override { dlg.SetNumberFormat(TNumberFormat{"."}); }

    // OK is clicked after whileOpen in every case, so the callbacks only inspect the dialog, and
    // it is closed by the time Execute returns.
    void Execute(const TVornakelMaxInfoHeaderPackedEx& header, const TSummaryResult& s,
                 const std::function<void()>& whileOpen)
    {
        test::WhileModal(
            dlg,
            [&] {
                whileOpen();
                dlg.cmdOK->click();
            },
            [&] { dlg.Execute(header, s); });
    }
};

TEST_F(SummaryDialog, ShowsTheSameTextsWhateverTheMinusSignSetting)
{
    TVornakelMaxInfoHeaderPackedEx header;
    for (const bool minus : {false, true}) {
        header.SetFDisplayMinusAngleSep(minus);
        Execute(header, Summary({0.001, -0.0005, 0}, {0.0005}, true, true), [&] {
            EXPECT_EQ(dlg.lblMeanLat->text().toStdString(), "13" + kDeg + "45'22.7\"") << "minus " << minus;
            // Two line breaks mean three error lines, one for each of the three error angles.
            EXPECT_EQ(dlg.memErrorAngle->toPlainText().count('\n'), 2);
            EXPECT_EQ(dlg.lblClosRatio->text(), " 1 : 12346");
        });
        // The dialog keeps a copy of the header it was last given.
        EXPECT_EQ(dlg.FInfoHeader, header);
    }
}

TEST_F(SummaryDialog, ANewSummaryReplacesEveryLineAndValue)
{
    const TVornakelMaxInfoHeaderPackedEx header;
    Execute(header, Summary({0.001, 0.002, 0.003}, {0.001}, true, true), [] {});
    // A default TSummaryResult must overwrite every text left by the three-section run before it.
    Execute(header, TSummaryResult{}, [&] {
        EXPECT_EQ(dlg.memErrorAngle->toPlainText(), "Error angle = not computed (no closing azimuth)");
        EXPECT_EQ(dlg.memCorrAngle->toPlainText(), "Correction angle = not computed");
        EXPECT_EQ(dlg.lblMeanLat->text(), " -    ");
        EXPECT_EQ(dlg.lblMeanElev->text(), " -    m.");
        EXPECT_EQ(dlg.lblSumObsDist->text(), "0.000 m.");
        EXPECT_EQ(dlg.lblClosRatio->text(), "not computed");
    });
}

// A traverse that was not closed onto control (a side-shot traverse) must not read as one that
// closed exactly: the errors, the misclosure and the ratio say they were not computed.
TEST_F(SummaryDialog, UncheckedClosureSaysNotComputed)
{
    TSummaryResult s = Summary({}, {}, false, false);
    s.LinearCheck = false;
    // With LinearCheck cleared, zero errors must read as not computed rather than as a perfect
    // closure. The observed distance sum is still shown.
    s.ErrorNorthing = s.ErrorEasting = s.Misclosure = s.ClosingRatio = 0;
    Execute(TVornakelMaxInfoHeaderPackedEx{}, s, [&] {
        EXPECT_EQ(dlg.lblErrNorth->text(), "not computed");
        EXPECT_EQ(dlg.lblErrEast->text(), "not computed");
        EXPECT_EQ(dlg.lblMisclosure->text(), "not computed (no closing control)");
        EXPECT_EQ(dlg.lblClosRatio->text(), "not computed");
        EXPECT_EQ(dlg.lblSumObsDist->text(), "1234.568 m.");
        test::ExpectNoClippedCaptions(dlg);
        EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/summary_not_computed.png"));
    });
}

TEST_F(SummaryDialog, OutOfDateNoteShowsOnlyWhenSet)
{
    // The note is kept across openings until it is set again, and setting an empty note hides it.
    const TSummaryResult s = Summary({0.001}, {0.001}, true, true);
    Execute(TVornakelMaxInfoHeaderPackedEx{}, s, [&] { EXPECT_TRUE(dlg.lblOutOfDate->isHidden()); });
    dlg.SetOutOfDateNote("Out of date: another project was opened.");
    Execute(TVornakelMaxInfoHeaderPackedEx{}, s, [&] {
        EXPECT_TRUE(dlg.lblOutOfDate->isVisible());
        test::ExpectNoClippedCaptions(dlg);
        EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/summary_out_of_date.png"));
    });
    dlg.SetOutOfDateNote({});
    Execute(TVornakelMaxInfoHeaderPackedEx{}, s, [&] { EXPECT_TRUE(dlg.lblOutOfDate->isHidden()); });
}

// A loop that closes exactly reads so, never "1 : 0", the worst ratio there is; on the ground
// no grid-distance sum is shown.
TEST_F(SummaryDialog, ExactClosureOnTheGround)
{
    TSummaryResult s = Summary({0.001}, {0.0005}, false, false);
    // With LinearCheck still set, a ratio of 0 means the loop closed exactly, and it is worded as
    // such instead of "1 : 0".
    s.ErrorNorthing = s.ErrorEasting = s.Misclosure = s.ClosingRatio = 0;
    EXPECT_EQ(MakeSummaryTexts(s).ClosRatio, "exact (no misclosure)");
    Execute(TVornakelMaxInfoHeaderPackedEx{}, s, [&] {
        EXPECT_EQ(dlg.lblClosRatio->text(), "exact (no misclosure)");
        EXPECT_EQ(dlg.lblMisclosure->text(), "0.000 m.");
        EXPECT_FALSE(dlg.lblSumGridDist->isVisible());
        EXPECT_TRUE(dlg.lblSumObsDist->isVisible());
        test::ExpectNoClippedCaptions(dlg);
        EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/summary_exact_ground.png"));
    });
    // The grid line comes back for a run on the grid.
    Execute(TVornakelMaxInfoHeaderPackedEx{}, Summary({0.001}, {0.0005}, true, false),
            [&] { EXPECT_TRUE(dlg.lblSumGridDist->isVisible()); });
}

TEST_F(SummaryDialog, Screenshot)
{
    // Four correction lines and three error lines fill the text boxes for the screenshot and the
    // caption-clipping check.
    Execute(TVornakelMaxInfoHeaderPackedEx{},
            Summary({0.001, -0.0005, 0}, {-0.0002, -0.0002, 0.0001, 0.0001}, true, true), [&] {
                test::ExpectNoClippedCaptions(dlg);
                EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/summary.png"));
            });
}

} // namespace
} // namespace vm
