// The project information dialog edits the main window's header and need-save flag in place.

#include "app/dialogs/DialogTestUtil.h"
#include "app/dialogs/ProjInfoDialog.h"
#include "base/TextCodec.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vm {
namespace {

using H = TVornakelMaxInfoHeaderPackedEx;
using test::TCloseBy;
using test::WhileModal;

// SampleHeader fills nine header texts. No test types into szReserved1, so it shows whether the
// dialog carries fields it does not edit through unchanged.
H SampleHeader()
{
    H h;
    h.Set(H::szProjectName, Utf8ToUtf16("Canal survey"));
    h.Set(H::szOrganization, Utf8ToUtf16("Survey Section 3"));
    h.Set(H::szLocation, Utf8ToUtf16("Ban Khlong"));
    h.Set(H::szTraverseNo, Utf8ToUtf16("Main loop"));
    h.Set(H::szTraverseDate, Utf8ToUtf16("12 March 2024"));
    h.Set(H::szLoopNo, Utf8ToUtf16("3"));
    h.Set(H::szStartStation, Utf8ToUtf16("BM.1"));
    h.Set(H::szStopStation, Utf8ToUtf16("BM.2"));
    h.Set(H::szReserved1, Utf8ToUtf16("reserved text"));
    return h;
}

// The members are built in the order they are declared. So owner exists before dlg is parented to
// it, and it outlives dlg when the fixture is torn down.
class ProjInfoDialog : public ::testing::Test {
  protected:
    QWidget owner;
    TfrmProjInfo dlg{&owner};
    H header = SampleHeader();
    bool needSave = false;

    // WhileModal gets the steps to run on the open dialog and the call that opens it. dlg.Execute
    // edits header and needSave in place, and its own result comes back through ok.
    bool Execute(const std::function<void()>& whileOpen)
    {
        bool ok = false;
        WhileModal(dlg, whileOpen, [&] { ok = dlg.Execute(header, needSave); });
        return ok;
    }

    // Selecting all first makes the typed keys replace the old text rather than add to it.
    // keyClicks sends real key events, unlike setText.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(ProjInfoDialog, OkStoresTrimmedTextsAndTheMinusSignChoice)
{
    ASSERT_TRUE(Execute([&] {
        EXPECT_EQ(dlg.txtLocation->text(), "Ban Khlong");
        // The leading spaces and the trailing tab must be trimmed, leaving "Canal survey, stage
        // 2".
        Type(dlg.txtProjInfo, "  Canal survey, stage 2 \t");
        // A non-Latin text ending in a newline checks that trimming also drops line breaks and
        // leaves other characters intact.
        dlg.txtStopSta->setText(QString::fromUtf16(u"\u0E2B\u0E21\u0E38\u0E14 2\n"));
        dlg.chkSignSep->click();
        dlg.cmdOK->click();
    }));
    EXPECT_EQ(header.GetUtf8(H::szProjectName), "Canal survey, stage 2");
    EXPECT_EQ(header.Get(H::szStopStation), u"\u0E2B\u0E21\u0E38\u0E14 2");
    EXPECT_TRUE(header.FDisplayMinusAngleSep());
    EXPECT_EQ(header.GetUtf8(H::szReserved1), "reserved text") << "carried unchanged";
    EXPECT_TRUE(needSave);
}

// Each case gives the full text put into the project name edit and the UTF-16 units the header
// should keep.
struct CutCase {
    const char* name;
    std::u16string typed;
    std::u16string stored; ///< what the 512-unit project name keeps
};

class ProjInfoCut : public ProjInfoDialog, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ProjInfoCut, LongTextIsCutAtTheCapacity)
{
    const CutCase& c = GetParam();
    ASSERT_TRUE(Execute([&] {
        dlg.txtProjInfo->setText(QString::fromStdU16String(c.typed));
        dlg.cmdOK->click();
    }));
    EXPECT_EQ(header.Get(H::szProjectName), c.stored);
    // It comes back as the stored units.
    Execute([&] {
        EXPECT_EQ(dlg.txtProjInfo->text().toStdU16String(), c.stored);
        dlg.cmdCancel->click();
    });
}

// 600 units are cut to 512, and 512 units fit exactly. With 511 units, a two-unit pair and one
// more unit (514 in all), a cut at 512 would split the pair, so only the 511 units are kept. With
// 510 units the pair ends at unit 512 and is kept whole.
INSTANTIATE_TEST_SUITE_P(
    ProjectName, ProjInfoCut,
    ::testing::Values(CutCase{"SixHundredCharacters", std::u16string(600, u'x'), std::u16string(512, u'x')},
                      CutCase{"ExactlyTheCapacity", std::u16string(512, u'y'), std::u16string(512, u'y')},
                      // Cutting through a surrogate pair used to leave half a character.
                      CutCase{"SurrogatePairAtTheEdge", std::u16string(511, u'a') + u"\U0001F600" + u"b",
                              std::u16string(511, u'a')},
                      CutCase{"SurrogatePairJustFits", std::u16string(510, u'a') + u"\U0001F600",
                              std::u16string(510, u'a') + u"\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

class ProjInfoCloseWithoutOk : public ProjInfoDialog, public ::testing::WithParamInterface<TCloseBy> {};

TEST_P(ProjInfoCloseWithoutOk, RestoresTheHeaderAndTheFlag)
{
    // The copy taken before opening is what Cancel, the title bar and Escape must all restore,
    // along with a clear need-save flag.
    const H before = header;
    EXPECT_FALSE(Execute([&] {
        Type(dlg.txtLoopNo, "99");
        dlg.chkSignSep->click();
        EXPECT_TRUE(needSave) << "a change marks the project changed at once";
        switch (GetParam()) {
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
    }));
    EXPECT_EQ(header, before);
    EXPECT_FALSE(needSave);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProjInfoCloseWithoutOk,
                         ::testing::Values(TCloseBy::CancelButton, TCloseBy::TitleBar, TCloseBy::EscapeKey),
                         [](const auto& info) { return std::string(test::CloseName(info.param)); });

// The first opening counts filling the empty edits as a change, yet OK stores the same texts back.
// The second opening, on the same dialog object, finds the texts already shown.
TEST_F(ProjInfoDialog, FillingTheEditsMarksTheProjectChangedOnlyWhenTheirTextChanges)
{
    // First opening: the empty edits take the header's texts.
    ASSERT_TRUE(Execute([&] { dlg.cmdOK->click(); }));
    EXPECT_TRUE(needSave);
    EXPECT_EQ(header, SampleHeader());

    // Same header again: the edits already show it, so nothing is marked.
    needSave = false;
    ASSERT_TRUE(Execute([&] { dlg.cmdOK->click(); }));
    EXPECT_FALSE(needSave);
}

// The tick box is a setting like the texts: a change of it alone must not be lost at exit.
TEST_F(ProjInfoDialog, TickingTheMinusSignAloneMarksTheProjectChanged)
{
    // A first OK absorbs the change from filling the edits, so each pass of the loop measures the
    // tick box alone. The flag starts clear and is expected on, then off again.
    ASSERT_TRUE(Execute([&] { dlg.cmdOK->click(); }));
    for (const bool expected : {true, false}) {
        needSave = false;
        ASSERT_TRUE(Execute([&] {
            dlg.chkSignSep->click();
            dlg.cmdOK->click();
        }));
        EXPECT_TRUE(needSave);
        EXPECT_EQ(header.FDisplayMinusAngleSep(), expected);
    }
    needSave = false;
    // Cancel returns false. It must undo the tick and the need-save mark, leaving the flag clear
    // as the loop left it.
    ASSERT_FALSE(Execute([&] {
        dlg.chkSignSep->click();
        dlg.cmdCancel->click();
    }));
    EXPECT_FALSE(needSave) << "Cancel restores the flag";
    EXPECT_FALSE(header.FDisplayMinusAngleSep());
}

TEST_F(ProjInfoDialog, Screenshot)
{
    Execute([&] {
        test::ExpectNoClippedCaptions(dlg);
        EXPECT_TRUE(dlg.grab().save(test::ShotDir() + "/projinfo.png"));
        dlg.cmdCancel->click();
    });
}

} // namespace
} // namespace vm
