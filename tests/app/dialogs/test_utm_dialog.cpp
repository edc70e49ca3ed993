// The UTM settings dialog as the main window uses it: records handed over, the dialog run
// modally, the records taken back only after OK.

#include "app/dialogs/DialogTestUtil.h"
#include "app/dialogs/UtmDialog.h"
#include "ui/ScriptedPrompts.h"

#include "model/Datums.h"
#include "model/GridLayout.h"
#include "model/InputAnalysis.h"
#include "model/computation_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::TCloseBy;
using test::WhileModal;

/// The main window's copies of the two records.
struct TProjectRecords {
    TDatumInfo datum;
    TUTMProjectionPacked utm;
};

TProjectRecords Everest250m()
{
    TProjectRecords r;
    r.datum.SetcDatumIndex(0);
    r.datum.SetcEllipsoidIndex(0);
    r.datum.SetdUserSemi(kDatumTable[0].SemiMajor);
    r.datum.SetdUserFlat(kDatumTable[0].InvFlat);
    r.datum.SetszReserved1("kept as it is");
    r.utm.SetApplyUTM(true);
    r.utm.SetUseMeanElev(true);
    r.utm.SetMeanElevation(250.5);
    r.utm.SetConstantScaleFactor(0.9996);
    r.utm.SetMeanLatitude(14.25);
    return r;
}

class UtmDialog : public ::testing::Test {
  protected:
    QWidget owner;
    TfrmUTM dlg{&owner};
    test::ScriptedPrompts prompts;
    TProjectRecords project = Everest250m();

    void SetUp() override { dlg.SetNumberFormat(TNumberFormat{"."}); }

    /// The UTM settings command of the main window; returns whether the project changed.
    bool RunCommand(const std::function<void()>& whileOpen)
    {
        dlg.FDatum = project.datum;
        dlg.SetData(project.utm);
        WhileModal(dlg, whileOpen, [&] { dlg.exec(); });
        return TakeUtmSettings(dlg, project.datum, project.utm);
    }

    void ChooseDatum(int index)
    {
        dlg.cmbDatum->setCurrentIndex(index);
        emit dlg.cmbDatum->activated(index);
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
    }

    void Close(TCloseBy how)
    {
        switch (how) {
        case TCloseBy::CancelButton:
            dlg.cmdCancel->click();
            break;
        case TCloseBy::TitleBar:
            dlg.close();
            break;
        case TCloseBy::EscapeKey:
            QTest::keyClick(&dlg, Qt::Key_Escape);
            break;
        }
    }
};

struct DatumCase {
    const char* name;
    int index;
    const char* semiText;
    const char* flatText;
};

class UtmDatumTable : public UtmDialog, public ::testing::WithParamInterface<DatumCase> {};

TEST_P(UtmDatumTable, ShowsTheTableValuesAndOkStoresThem)
{
    const DatumCase& c = GetParam();
    const TProjectRecords before = project;
    const bool changed = RunCommand([&] {
        ChooseDatum(c.index);
        EXPECT_EQ(dlg.cmbEllipsoid->currentIndex(), c.index);
        EXPECT_FALSE(dlg.cmbEllipsoid->isEnabled());
        EXPECT_EQ(dlg.txtSemi->text().toStdString(), c.semiText);
        EXPECT_EQ(dlg.txtFlat->text().toStdString(), c.flatText);
        EXPECT_FALSE(dlg.txtSemi->isEnabled());
        EXPECT_FALSE(dlg.txtFlat->isEnabled());
        dlg.cmdOK->click();
    });
    const auto row = kDatumTable[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(project.datum.cDatumIndex(), c.index);
    EXPECT_EQ(project.datum.cEllipsoidIndex(), c.index);
    EXPECT_EQ(project.datum.dUserSemi(), row.SemiMajor);
    EXPECT_EQ(project.datum.dUserFlat(), row.InvFlat);
    EXPECT_EQ(project.datum.szReserved1(), "kept as it is");
    EXPECT_EQ(project.utm, before.utm) << "nothing else was touched";
    EXPECT_EQ(changed, c.index != before.datum.cDatumIndex());
}

INSTANTIATE_TEST_SUITE_P(Datums, UtmDatumTable,
                         ::testing::Values(DatumCase{"Everest1830", 0, "6377276.34518", "300.80173"},
                                           DatumCase{"Wgs1984", 1, "6378137", "298.25722"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtmDialog, UserDefinedDatumTakesTheTypedEllipsoidAndShowsItAgain)
{
    ASSERT_TRUE(RunCommand([&] {
        ChooseDatum(kUserDefinedDatum);
        EXPECT_TRUE(dlg.txtSemi->isEnabled());
        EXPECT_TRUE(dlg.txtFlat->isEnabled());
        EXPECT_EQ(dlg.txtSemi->text(), "0");
        EXPECT_EQ(dlg.txtFlat->text(), "0");
        Type(dlg.txtSemi, "6378160");
        Type(dlg.txtFlat, "298.25");
        dlg.cmdOK->click();
    }));
    EXPECT_EQ(project.datum.cDatumIndex(), kUserDefinedDatum);
    EXPECT_EQ(project.datum.dUserSemi(), 6378160.0);
    EXPECT_EQ(project.datum.dUserFlat(), 298.25);

    EXPECT_FALSE(RunCommand([&] {
        EXPECT_EQ(dlg.cmbDatum->currentIndex(), kUserDefinedDatum);
        EXPECT_EQ(dlg.txtSemi->text(), "6378160");
        EXPECT_EQ(dlg.txtFlat->text(), "298.25");
        dlg.cmdOK->click();
    })) << "OK without a change does not mark the project changed";
}

class UtmCloseWithoutOk : public UtmDialog, public ::testing::WithParamInterface<TCloseBy> {};

// Closing from the title bar after choosing another datum used to hand back the old datum with
// the new scale settings.
TEST_P(UtmCloseWithoutOk, HandsNothingBack)
{
    const TProjectRecords before = project;
    const bool changed = RunCommand([&] {
        ChooseDatum(1);
        dlg.chkUTM->click();
        Type(dlg.txtMeanElev, "12");
        dlg.cmdApply->click();
        Close(GetParam());
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_FALSE(changed);
    EXPECT_FALSE(dlg.FUpdate);
    EXPECT_EQ(project.datum, before.datum);
    EXPECT_EQ(project.utm, before.utm);
}

INSTANTIATE_TEST_SUITE_P(Ways, UtmCloseWithoutOk,
                         ::testing::Values(TCloseBy::CancelButton, TCloseBy::TitleBar, TCloseBy::EscapeKey),
                         [](const auto& info) { return std::string(test::CloseName(info.param)); });

struct BadFieldCase {
    const char* name;
    int datum;        ///< datum chosen before OK
    const char* semi; ///< typed when the datum is user defined (nullptr: leave)
    const char* flat;
    bool constant;           ///< choose "Use constant number :"
    const char* scaleText;   ///< typed into the chosen scale edit (nullptr: leave)
    const char* fieldInText; ///< the message names this field
};

class UtmBadField : public UtmDialog, public ::testing::WithParamInterface<BadFieldCase> {};

// A field that failed used to leave the datum half updated; now OK refuses before anything
// changes, names the field, and keeps the dialog open with the user's text.
TEST_P(UtmBadField, OkRefusesAndChangesNothing)
{
    const BadFieldCase& c = GetParam();
    const TProjectRecords before = project;
    const bool changed = RunCommand([&] {
        ChooseDatum(c.datum);
        if (c.semi)
            Type(dlg.txtSemi, c.semi);
        if (c.flat)
            Type(dlg.txtFlat, c.flat);
        if (c.constant)
            dlg.radConstant->click();
        if (c.scaleText)
            Type(c.constant ? dlg.txtConstant : dlg.txtMeanElev, c.scaleText);
        const QString typedElev = dlg.txtMeanElev->text();
        dlg.cmdOK->click();
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dlg.txtMeanElev->text(), typedElev) << "the user's text stays";
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(prompts.asked[0].text.contains(QString::fromUtf8(c.fieldInText)))
            << prompts.asked[0].text.toStdString();
        EXPECT_EQ(prompts.asked[0].icon, TPromptIcon::Error);
        EXPECT_EQ(dlg.FDatum, before.datum) << "no half-updated datum";
        dlg.cmdCancel->click();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(project.datum, before.datum);
    EXPECT_EQ(project.utm, before.utm);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UtmBadField,
    ::testing::Values(
        // "User defined" with 0 and 0 gave an ellipsoid that divides by zero.
        BadFieldCase{"UserDefinedZeroAndZero", 2, nullptr, nullptr, false, nullptr, "Semi major axis (a)"},
        BadFieldCase{"SemiNotANumber", 2, "6378k", "298", false, nullptr, "Semi major axis (a)"},
        BadFieldCase{"SemiNegative", 2, "-6378137", "298", false, nullptr, "Semi major axis (a)"},
        BadFieldCase{"FlatZero", 2, "6378137", "0", false, nullptr, "Flattening (1/f)"},
        BadFieldCase{"FlatNegative", 2, "6378137", "-298", false, nullptr, "Flattening (1/f)"},
        BadFieldCase{"FlatOneIsNoEllipsoid", 2, "6378137", "1", false, nullptr, "Flattening (1/f)"},
        // The datum is fine: it must not be taken while the elevation is refused.
        BadFieldCase{"MeanElevationCommaInPointFormat", 2, "6378137", "298.25", false, "12,5", "Mean Elevation"},
        BadFieldCase{"MeanElevationText", 1, nullptr, nullptr, false, "abc", "Mean Elevation"},
        BadFieldCase{"ConstantZero", 1, nullptr, nullptr, true, "0", "Constant scale factor"},
        BadFieldCase{"ConstantNegative", 0, nullptr, nullptr, true, "-0.9996", "Constant scale factor"},
        BadFieldCase{"ConstantThousands", 0, nullptr, nullptr, true, "1,000", "Constant scale factor"},
        // At or above the semi-minor axis the elevation factor 1 - h/R is not positive somewhere:
        // refused on every ellipsoid, the field and the limit named.
        BadFieldCase{"MeanElevationAtTheMinorAxisWgs84", 1, nullptr, nullptr, false, "6356752.3142452",
                     "Mean Elevation (MSL.) must be below 6356752.314 m"},
        BadFieldCase{"MeanElevationBetweenTheAxesEverest", 0, nullptr, nullptr, false, "6370000",
                     "Mean Elevation (MSL.) must be below 6356075.415 m"},
        BadFieldCase{"MeanElevationAboveAUserEllipsoid", 2, "1000", "300", false, "997",
                     "Mean Elevation (MSL.) must be below 996.667 m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtmDialog, ApplyRefusesABadEllipsoidAndKeepsTheDatum)
{
    RunCommand([&] {
        ChooseDatum(kUserDefinedDatum);
        Type(dlg.txtSemi, "0");
        Type(dlg.txtFlat, "298");
        const TDatumInfo held = dlg.FDatum;
        dlg.cmdApply->click();
        EXPECT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(dlg.FDatum, held);
        EXPECT_TRUE(dlg.cmdApply->isEnabled()) << "the user can try again";
        Type(dlg.txtSemi, "6378137");
        dlg.cmdApply->click();
        EXPECT_EQ(dlg.FDatum.cDatumIndex(), kUserDefinedDatum);
        EXPECT_EQ(dlg.FDatum.dUserSemi(), 6378137.0);
        EXPECT_FALSE(dlg.cmdApply->isEnabled());
        dlg.cmdCancel->click();
    });
}

TEST_F(UtmDialog, EnablingRules)
{
    EXPECT_FALSE(dlg.cmdApply->isEnabled()) << "disabled at creation";
    RunCommand([&] {
        dlg.chkUTM->click(); // clear it
        EXPECT_FALSE(dlg.chkUTM->isChecked());
        for (QWidget* w :
             std::initializer_list<QWidget*>{dlg.txtMeanElev, dlg.txtConstant, dlg.radMeanElev, dlg.radConstant})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(dlg.cmdApply->isEnabled());
        dlg.cmdOK->click();
    });
    EXPECT_FALSE(project.utm.ApplyUTM());

    // A project without UTM shows the box clear, even though it was ticked at the last opening.
    project.utm.SetUseMeanElev(false);
    RunCommand([&] {
        EXPECT_FALSE(dlg.chkUTM->isChecked());
        EXPECT_FALSE(dlg.txtConstant->isEnabled());
        EXPECT_TRUE(dlg.radConstant->isChecked());
        EXPECT_EQ(dlg.txtConstant->text(), "0.9996");
        EXPECT_FALSE(dlg.cmbEllipsoid->isEnabled());
        dlg.chkUTM->click();
        for (QWidget* w :
             std::initializer_list<QWidget*>{dlg.txtMeanElev, dlg.txtConstant, dlg.radMeanElev, dlg.radConstant})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        dlg.cmdCancel->click();
    });
}

// The main window marks the project changed from TakeUtmSettings: a UTM setting changed in the
// dialog used to be lost at exit.
TEST_F(UtmDialog, ScaleSettingsComeBackAndMarkTheProjectChanged)
{
    EXPECT_FALSE(RunCommand([&] { dlg.cmdOK->click(); })) << "OK alone changes nothing";

    ASSERT_TRUE(RunCommand([&] {
        Type(dlg.txtMeanElev, "");
        dlg.cmdOK->click();
    }));
    EXPECT_TRUE(project.utm.UseMeanElev());
    EXPECT_EQ(project.utm.MeanElevation(), 0.0) << "empty elevation is 0";
    EXPECT_EQ(project.utm.ConstantScaleFactor(), 0.9996) << "the method not chosen passes through";
    EXPECT_EQ(project.utm.MeanLatitude(), 14.25) << "neither shown nor changed";

    ASSERT_TRUE(RunCommand([&] {
        dlg.radConstant->click();
        Type(dlg.txtConstant, "  ");
        dlg.cmdOK->click();
    }));
    EXPECT_FALSE(project.utm.UseMeanElev());
    EXPECT_EQ(project.utm.ConstantScaleFactor(), 1.0) << "empty constant is 1";
    EXPECT_EQ(project.utm.MeanElevation(), 0.0);
}

// The project gets the values OK checked: the fields are not read again when they are handed
// back, so a text changed after OK (beyond the minor axis here) never reaches the project.
TEST_F(UtmDialog, TheProjectGetsWhatOkChecked)
{
    dlg.FDatum = project.datum;
    dlg.SetData(project.utm);
    WhileModal(
        dlg,
        [&] {
            Type(dlg.txtMeanElev, "12.5");
            dlg.cmdOK->click();
        },
        [&] { dlg.exec(); });
    dlg.txtMeanElev->setText("7000000");
    EXPECT_TRUE(TakeUtmSettings(dlg, project.datum, project.utm));
    EXPECT_EQ(project.utm.MeanElevation(), 12.5);
    EXPECT_TRUE(prompts.asked.empty());
}

// A new project stores a factor of 0, which OK refuses: the dialog offers 1 instead, and
// turning UTM on and pressing OK is taken as it stands.
TEST_F(UtmDialog, NewProjectOffersAFactorOkTakes)
{
    project.utm = TUTMProjectionPacked{};
    ASSERT_TRUE(RunCommand([&] {
        EXPECT_TRUE(dlg.radConstant->isChecked());
        EXPECT_EQ(dlg.txtConstant->text(), "1");
        dlg.chkUTM->click();
        dlg.cmdOK->click();
    }));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(project.utm.ApplyUTM());
    EXPECT_FALSE(project.utm.UseMeanElev());
    EXPECT_EQ(project.utm.ConstantScaleFactor(), 1.0);
}

TEST_F(UtmDialog, ReadsAndShowsTheUsersDecimalSeparator)
{
    dlg.SetNumberFormat(TNumberFormat{","});
    ASSERT_TRUE(RunCommand([&] {
        EXPECT_EQ(dlg.txtSemi->text(), "6377276,34518");
        EXPECT_EQ(dlg.txtMeanElev->text(), "250,5");
        Type(dlg.txtMeanElev, "-3,25");
        dlg.cmdOK->click();
    }));
    EXPECT_EQ(project.utm.MeanElevation(), -3.25);
}

TEST_F(UtmDialog, DatumIndexOutsideTheTableAsksForADatum)
{
    project.datum.SetcDatumIndex(7);
    const TProjectRecords before = project;
    EXPECT_FALSE(RunCommand([&] {
        EXPECT_EQ(dlg.cmbDatum->currentIndex(), -1);
        dlg.cmdOK->click();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(dlg.isVisible());
        dlg.cmdCancel->click();
    }));
    EXPECT_EQ(project.datum, before.datum);
}

// The records the dialog hands back are the ones the computation reads.
TEST_F(UtmDialog, TakenSettingsDriveTheNextComputation)
{
    constexpr double kDistTolM = 1e-6;
    ASSERT_TRUE(RunCommand([&] {
        dlg.radConstant->click();
        Type(dlg.txtConstant, "0.9996");
        dlg.cmdOK->click();
    }));
    TInputList input;
    TInputAnalysis analysis;
    ASSERT_TRUE(analysis.DataColumnAnalization(LayoutTableFromLines(test::kWorkedExample), input));
    TComputation calc;
    ComputeTraverse(calc, input, analysis.FTraverseType, project.utm, project.datum);
    ASSERT_TRUE(calc.FCanCompute);
    EXPECT_TRUE(calc.FSummary.UTMTraverse);
    EXPECT_NEAR(calc.FSummary.SumOfObservedDist, 200.0, kDistTolM);
    EXPECT_NEAR(calc.FSummary.SumOfGridDist, 200.0 * 0.9996, kDistTolM);
}

TEST_F(UtmDialog, Screenshot)
{
    RunCommand([&] {
        ChooseDatum(kUserDefinedDatum);
        Type(dlg.txtSemi, "6378137");
        Type(dlg.txtFlat, "298.257223563");
        test::ExpectNoClippedCaptions(dlg);
        EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/utm.png"));
        dlg.cmdCancel->click();
    });
}

} // namespace
} // namespace vm
