// The plot window, offscreen (and on Xvfb): building from a computed traverse and the base
// drawing, the pictures it shows, the copy and save commands, a missing or damaged base drawing,
// what the status line says a view leaves out, and a zoom button clicked while a view is cut.
#include "dxf/DXF_read.h"
#include "dxf/DXF_write.h"
#include "plot/BaseDrawing.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotTraverse.h"
#include "plot/plot_test_support.h"
#include "ui/ScriptedPrompts.h"
#include "ui/XTestPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRawFont>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace vm::plot {
namespace {

constexpr int kFitMarginPx = 20;
constexpr int kExecGuardMs = 10000; // a window that failed to close is closed by the test

// A per-user folder holding the delivered base drawing (or none, or a given text).
class UserFolder {
  public:
    UserFolder()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(Path() + "Resources");
    }
    QString Path() const { return dir_.path() + "/"; }
    void InstallBase() const { ASSERT_TRUE(QFile::copy(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", BasePath())); }
    void WriteBase(const std::string& text) const { std::ofstream(BasePath().toStdString(), std::ios::binary) << text; }
    QString BasePath() const { return Path() + "Resources/" + kBaseDrawingName; }

  private:
    QTemporaryDir dir_;
};

class PlotWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        user.InstallBase();
        host.resize(1000, 700);
        window = std::make_unique<TfrmPlotTraverse>(&host, user.Path());
        window->FReaderWaits = false;
    }

    // Shows the window (not modally) for the result list and waits until it is painted.
    void ShowWith(const TCalcList& list, const QString& file = "/data/job/worked_example.trv")
    {
        window->FFileName = file;
        window->SetCalcList(&list);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    // Saved to VM_SHOT_DIR when set, else the temporary folder; on X11 the pixels come from
    // the X server, as the user sees them.
    static void GrabWindow(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("VM_SHOT_DIR", QDir::tempPath());
        const bool x11 = QGuiApplication::platformName() == "xcb";
        const QPixmap shot = x11 ? w.screen()->grabWindow(w.winId()) : w.grab();
        shot.save(dir + "/" + name);
    }
    void Grab(const QString& name) const { GrabWindow(*window, name); }

    vm::test::ScriptedPrompts prompts;
    UserFolder user;
    QWidget host;
    std::unique_ptr<TfrmPlotTraverse> window;
};

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(PlotWindow, WorkedExampleIsBuiltFittedAndPainted)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ASSERT_TRUE(run->calc.FCanCompute);
    ShowWith(run->List());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(window->windowTitle(), "Traverse Plot - /data/job/worked_example.trv");

    const dxf::DXF_Object* d = window->Drawing();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DXF_NAME, kDrawingName);
    ASSERT_GE(d->Num_Layers(), 3);
    EXPECT_EQ(d->LAYER_LISTS[0]->LAYER_NAME, kLineLayer);
    EXPECT_EQ(d->LAYER_LISTS[1]->LAYER_NAME, kStationLayer);
    EXPECT_EQ(d->LAYER_LISTS[2]->LAYER_NAME, "0");
    EXPECT_EQ(window->EntList().front().TEXT, kDrawingName);

    // The fit shows every station with its label: the stations lie inside the drawing area.
    const Zoom_panel* cad = window->CadWin();
    ASSERT_TRUE(cad->Initialized());
    const QSize area = cad->ClientArea()->size();
    for (int i = 0; i < run->List().Count(); i += 2) {
        const TCalcStation& s = *run->List().Station(i);
        const dxf::Mapped_Point p = cad->Real_To_Screen({s.FAdjCoord.East, s.FAdjCoord.North, 0}, nullptr);
        SCOPED_TRACE(s.FszStationName);
        EXPECT_GE(p.P.X, kFitMarginPx);
        EXPECT_LE(p.P.X, area.width() - kFitMarginPx);
        EXPECT_GE(p.P.Y, kFitMarginPx);
        EXPECT_LE(p.P.Y, area.height() - kFitMarginPx);
    }
    // North up, east to the right.
    const auto at = [&](int i) {
        const TCalcStation& s = *run->List().Station(i);
        return cad->Real_To_Screen({s.FAdjCoord.East, s.FAdjCoord.North, 0}, nullptr).P;
    };
    EXPECT_GT(at(6).Y, at(0).Y) << "D (south of A) lies lower";
    EXPECT_GT(at(2).X, at(0).X) << "B (east of A) lies to the right";

    const QImage image = window->PlotImage();
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 100) << "red control lines";
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 100) << "blue legs and labels";
    Grab("vm_plot_worked_example.png");
}

TEST_F(PlotWindow, UtmSampleProject)
{
    const auto run = test::ComputeProject(VM_SOURCE_DIR "/resources/samples/utm_traverse.trv");
    ASSERT_TRUE(run && run->calc.FCanCompute);
    ShowWith(run->List(), VM_SOURCE_DIR "/resources/samples/utm_traverse.trv");
    ASSERT_NE(window->Drawing(), nullptr);
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(0, 0, 255)), 100);
    Grab("vm_plot_utm_traverse.png");

    // Zoomed in on the middle, with a zoom window being dragged.
    QWidget* area = window->CadWin()->ClientArea();
    window->CadWin()->Zoom(1 / 3.0);
    QTest::mousePress(area, Qt::LeftButton, {}, {200, 150});
    QMouseEvent move(QEvent::MouseMove, QPointF(420, 300), area->mapToGlobal(QPointF(420, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    Grab("vm_plot_utm_zoomed.png");
    EXPECT_EQ(window->CadWin()->ZoomText()->text(), "3 : 1");
    QTest::mouseRelease(area, Qt::LeftButton, {}, {420, 300});

    // Close up, a fixed station shows the square BM symbol and another the rectangular TBM.
    for (const char* name : {"BM-1", "T1"}) {
        window->CadWin()->Zoom_In_Out(window->CadWin()->ZoomResetButton());
        const TCalcStation* s = nullptr;
        for (std::int32_t i = 0; i < run->List().Count() && !s; ++i)
            if (const TCalcStation* c = run->List().Station(i); c && c->FszStationName == name)
                s = c;
        ASSERT_NE(s, nullptr) << name;
        const dxf::Point3D at{s->FAdjCoord.East, s->FAdjCoord.North, 0};
        for (int step = 0; step < 40 && window->CadWin()->Current_Params().XScale < 15; ++step) {
            const dxf::ScreenPoint px = window->CadWin()->Real_To_Screen(at, nullptr).P;
            window->CadWin()->Recentre(px.X, px.Y);
            window->CadWin()->Zoom(1 / 1.25);
        }
        area->repaint();
        Grab(QStringLiteral("vm_plot_utm_symbol_%1.png").arg(QString::fromLatin1(name)));
    }
}

TEST_F(PlotWindow, SavesAValidDxfAndReportsFailures)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    QTemporaryDir out;
    const QString good = out.path() + "/plot.dxf";
    const QString noExtension = out.path() + "/second";
    const QString intoDirectory = out.path() + "/taken.dxf";
    ASSERT_TRUE(QDir().mkpath(intoDirectory));
    prompts.files = {good, noExtension, intoDirectory, out.path() + "/missing/folder/x.dxf", ""};

    window->tbtSaveDXFClick();
    ASSERT_TRUE(QFile::exists(good));
    EXPECT_TRUE(prompts.lastSaveFilters.contains("*.dxf"));
    window->tbtSaveDXFClick();
    EXPECT_TRUE(QFile::exists(noExtension + ".dxf")) << "the dialog's default extension";
    EXPECT_TRUE(prompts.asked.empty());

    // A save onto a folder and one into a folder that does not exist say so and write nothing.
    window->tbtSaveDXFClick();
    window->tbtSaveDXFClick();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_TRUE(prompts.asked[0].text.contains("could not be saved"));
    // The message names the user's file and gives the reason after it.
    EXPECT_TRUE(prompts.asked[0].text.contains("\"" + QDir::toNativeSeparators(intoDirectory) + "\": "))
        << prompts.asked[0].text.toStdString();
    EXPECT_GT(prompts.asked[0].text.section("\": ", 1).trimmed().size(), 1);
    EXPECT_EQ(prompts.asked[0].icon, TPromptIcon::Error);
    EXPECT_TRUE(QFileInfo(intoDirectory).isDir());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), (QStringList{"plot.dxf", "second.dxf"})) << "no temp left";

    // Cancelling writes nothing, also after an earlier save.
    const QDateTime before = QFileInfo(good).lastModified();
    window->tbtSaveDXFClick();
    EXPECT_EQ(QFileInfo(good).lastModified(), before);

    if (!test::EzdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf missing";
    const test::Ezdxf check = test::RunEzdxf("check", good.toStdString());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "ok\n");
    const test::Ezdxf view = test::RunEzdxf("view", good.toStdString());
    ASSERT_EQ(view.status, 0) << view.out;
    // Four lines, five points, and a symbol with its label for every station.
    for (const char* expected :
         {"LINE Traverse_Line 1 1000.000 1000.000 0.000 1100.000 1000.000 0.000", "INSERT Traverse_BM 6 BM",
          "INSERT Traverse_BM 6 TBM", "ATTRIB TBM", "ATTRIB BM", "BLOCK BM", "BLOCK TBM"})
        EXPECT_NE(view.out.find(expected), std::string::npos) << expected << "\n" << view.out;
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = view.out.find(what); at != std::string::npos; at = view.out.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\nLINE Traverse_Line"), 4u);
    EXPECT_EQ(count("\nPOINT Traverse_BM"), 5u);
    EXPECT_EQ(count("  ATTRIB "), 5u);
}

// A plot over an R2000 site plan written by ezdxf: the saved drawing lacks the entities our
// reader does not read, and the save says which, by kind and count, as ezdxf counts the base
// drawing minus the saved one. Said by every save of the showing; a failed save says only that.
TEST_F(PlotWindow, SaveOverASitePlanSaysWhatTheSavedDrawingLeavesOut)
{
    if (!test::EzdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf missing";
    QFile::remove(user.BasePath());
    const test::Ezdxf made = test::RunEzdxf("site", user.BasePath().toStdString());
    ASSERT_EQ(made.status, 0) << made.out;
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    ASSERT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();

    QTemporaryDir out;
    const QString saved = out.path() + "/site plot.dxf";
    prompts.files = {saved, saved, out.path() + "/missing/folder/x.dxf"};
    window->tbtSaveDXFClick();
    ASSERT_EQ(prompts.asked.size(), 1u);
    const QString text = prompts.asked[0].text;
    EXPECT_EQ(prompts.asked[0].icon, TPromptIcon::Information);
    EXPECT_EQ(text, "Saved \"" + saved +
                        "\".\nThe saved drawing leaves out what the base drawing holds and the reader does not read: "
                        "192 LWPOLYLINE, 96 HATCH, 96 MTEXT.")
        << text.toStdString();

    // What ezdxf finds missing: kinds with fewer entities in the saved drawing than in the base.
    auto counts = [](const QString& file) {
        const test::Ezdxf c = test::RunEzdxf("counts", file.toStdString());
        EXPECT_EQ(c.status, 0) << c.out;
        std::map<std::string, long> n;
        std::istringstream in(c.out);
        std::string kind;
        for (long k; in >> kind >> k;)
            n[kind] = k;
        return n;
    };
    const auto base = counts(user.BasePath());
    const auto plot = counts(saved);
    QStringList missing;
    for (const auto& [kind, n] : base)
        if (const long left = plot.count(kind) ? plot.at(kind) : 0; left < n)
            missing << QStringLiteral("%1 %2").arg(n - left).arg(QString::fromStdString(kind));
    missing.sort();
    QStringList said = text.section(": ", 1).chopped(1).split(", ");
    said.sort();
    EXPECT_EQ(said, missing);
    const test::Ezdxf check = test::RunEzdxf("check", saved.toStdString());
    EXPECT_EQ(check.out, "ok\n");

    window->tbtSaveDXFClick();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, text) << "every save says it";
    window->tbtSaveDXFClick();
    ASSERT_EQ(prompts.asked.size(), 3u);
    EXPECT_TRUE(prompts.asked[2].text.startsWith("The drawing could not be saved."))
        << prompts.asked[2].text.toStdString();
    EXPECT_FALSE(prompts.asked[2].text.contains("leaves out"));

    // The next showing over a base drawing read whole saves without a word.
    window->hide();
    QFile::remove(user.BasePath());
    user.InstallBase();
    ShowWith(run->List());
    prompts.files = {saved};
    window->tbtSaveDXFClick();
    EXPECT_EQ(prompts.asked.size(), 3u);
}

// The delivered base drawing with a block MARK (a green circle) inserted in both BM and TBM,
// MARK defined first, as other programs write it.
std::string BaseWithNestedBlocks()
{
    auto load = dxf::Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
    EXPECT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    dxf::Entity_List& blocks = load.DRAWING->Create_Or_Find_Layer("0").Create_Or_Find_List_Type("Block_");
    auto mark = std::make_unique<dxf::Block_>("MARK", dxf::ORIGIN3D);
    mark->ENTITIES.push_back(std::make_unique<dxf::Circle_>(dxf::WCS_Z, dxf::ORIGIN3D, 0.4, 3));
    blocks.ENTITIES.insert(blocks.ENTITIES.begin(), std::move(mark));
    for (const char* name : {"BM", "TBM"}) {
        auto ins = std::make_unique<dxf::Insert_>(dxf::WCS_Z, dxf::ORIGIN3D, dxf::Point3D{1, 1, 1}, 0, 3,
                                                  std::vector<std::unique_ptr<dxf::Attrib_>>{}, "MARK");
        ins->UPDATE_BLOCK_LINKS(&blocks);
        blocks.Find_Block(name)->ENTITIES.push_back(std::move(ins));
    }
    return dxf::write_dxf_to_string(*load.DRAWING);
}

// A plot over a base drawing with nested blocks is saved (merging reverses the block list, so
// the parents come first in the drawing), read back by our reader and by ezdxf, and serves as
// the base drawing again with every symbol drawn.
TEST_F(PlotWindow, PlotOverNestedBlocksSavesAFileThatServesAsBaseDrawingAgain)
{
    user.WriteBase(BaseWithNestedBlocks());
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    ASSERT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
    const int green = CountColour(window->PlotImage(), qRgb(0, 255, 0));
    EXPECT_GT(green, 5 * 8) << "a green mark in each of the five symbols";

    QTemporaryDir out;
    const QString saved = out.path() + "/plot.dxf";
    prompts.files = {saved};
    window->tbtSaveDXFClick();
    ASSERT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
    const auto ours = dxf::Create_From_File(saved.toStdString());
    EXPECT_TRUE(ours.Ok()) << ours.ERROR.MESSAGE;
    if (test::EzdxfAvailable()) {
        const test::Ezdxf check = test::RunEzdxf("check", saved.toStdString());
        EXPECT_EQ(check.out, "ok\n") << "strict read, audit without errors or fixes";
    }

    QFile::remove(user.BasePath());
    ASSERT_TRUE(QFile::copy(saved, user.BasePath()));
    window->hide();
    ShowWith(run->List());
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
    // The saved plot brings its own symbols and labels along, drawn under the new ones and
    // covering a few of their pixels; without the nested block no mark would show at all.
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(0, 255, 0)), green * 3 / 4);
    Grab("plot_over_its_own_saved_plot.png");
}

// A flat survey drawing beside the traverse: 60,000 points, each with a number and a level text
// and a breakline (a weighted count of 600,000, which a count of entities used to cut, whole
// layers missing). It repaints well within the time and is drawn whole, without a message.
TEST_F(PlotWindow, LargeFlatBaseDrawingIsDrawnWholeWithoutAMessage)
{
    auto load = dxf::Create_From_File(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf");
    ASSERT_TRUE(load.Ok());
    dxf::DXF_Object& d = *load.DRAWING;
    d.New_Layer("Points", false).LAYER_COLINX = 1;
    d.New_Layer("Breaklines", false).LAYER_COLINX = 3; // green, drawn last
    for (int i = 0; i < 60'000; ++i) {
        const dxf::Point3D p{900.0 + (i % 300) * 1.0, 900.0 + (i / 300) * 1.0, 0};
        d.Add_Entity_To_Layer(std::make_unique<dxf::Point_>(dxf::WCS_Z, p, 256), "Points");
        for (const double dy : {0.3, -0.3}) {
            auto t = std::make_unique<dxf::Text_>(dxf::WCS_Z, dxf::Point3D{p.X + 0.2, p.Y + dy, 0}, dxf::Point3D{},
                                                  std::to_string(i), 0.2, 256, 0, dxf::VA_CENTER);
            t->ROTATION = 90;
            d.Add_Entity_To_Layer(std::move(t), "Points");
        }
        d.Add_Entity_To_Layer(std::make_unique<dxf::Line_>(p, dxf::Point3D{p.X + 0.5, p.Y, 0}, 256), "Breaklines");
    }
    user.WriteBase(dxf::write_dxf_to_string(d));
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(0, 255, 0)), 1000) << "the last layer is drawn";
    Grab("plot_over_a_large_flat_survey.png");
}

std::string DeliveredBase()
{
    std::ifstream in(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TEXT placed just before the ENDSEC that closes SECTION (the delivered base drawing's BLOCKS or
// ENTITIES).
std::string Into(std::string base, const std::string& section, const std::string& text)
{
    const std::size_t at = base.find("\n" + section);
    const std::size_t end = base.find("ENDSEC", at);
    base.insert(base.rfind('\n', end - 3) + 1, text);
    return base;
}

// Blocks D0 (outermost) to D<n - 1> (one line), each inserting the next, in file order from
// the outermost or from the innermost; the base drawing's entities insert D0 once: inserts
// nested N levels deep.
std::string NestedBase(int n, bool outermostFirst)
{
    std::vector<std::string> blocks;
    for (int k = 0; k < n; ++k) {
        std::string b = "0\nBLOCK\n8\n0\n2\nD" + std::to_string(k) + "\n10\n0\n20\n0\n";
        b += k + 1 < n ? "0\nINSERT\n8\n0\n2\nD" + std::to_string(k + 1) + "\n10\n0\n20\n0\n"
                       : std::string("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n");
        blocks.push_back(b + "0\nENDBLK\n");
    }
    if (!outermostFirst)
        std::reverse(blocks.begin(), blocks.end());
    std::string all;
    for (const std::string& b : blocks)
        all += b;
    return Into(Into(DeliveredBase(), "BLOCKS", all), "ENTITIES", "0\nINSERT\n8\n0\n2\nD0\n10\n1050\n20\n950\n");
}

// The base drawing with a line from the traverse to (VALUE, 0); the line number of VALUE.
std::pair<std::string, int> WithNumber(const std::string& value)
{
    const std::string base =
        Into(DeliveredBase(), "ENTITIES", "0\nLINE\n8\n0\n10\n" + value + "\n20\n0\n11\n1000\n21\n1000\n");
    const std::size_t at = base.find("\n" + value + "\n");
    return {base,
            static_cast<int>(std::count(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n')) + 1};
}

// A site plan of 200,000 short green lines over the traverse: cut at every view by a repaint
// of a few milliseconds, as a 100 MB plan is by the window's 0.4 s.
std::string LargePlan()
{
    std::string plan;
    for (int i = 0; i < 200'000; ++i) {
        const double x = 900.0 + (i % 400) * 0.8, y = 850.0 + (i / 400) * 0.5;
        plan += "0\nLINE\n8\nPlan\n62\n3\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n11\n" +
                std::to_string(x + 0.4) + "\n21\n" + std::to_string(y + 0.2) + "\n";
    }
    return Into(DeliveredBase(), "ENTITIES", plan);
}

struct Scenario {
    const char* name;
    std::function<std::string()> base;
    int repaintMs;                 ///< the time a repaint has
    std::vector<QString> messages; ///< each box shown, the start of its text ("" for none)
    QString status;                ///< in the status line at the first view
    QString zoomedStatus;          ///< ... after zooming in 1.25 times ("" when no note)
};

// What the base drawing holds and the plot cannot show is said, and never stops the views:
// a point too far away to draw, entities the reader does not read, a view cut by its time,
// numbers the reader cannot take and blocks nested too deep.
TEST_F(PlotWindow, ScenariosSayWhatIsNotDrawn)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    const QString farNote = "1 entity too far away to draw in this view was left out.";
    auto numberMessage = [&](const std::string& v) {
        return QString::fromStdString("Invalid Floating point conversion: \"" + v + "\" in \"") + user.BasePath() +
               "\"\r\nError occured at or near line number " + QString::number(WithNumber(v).second);
    };
    const QString tooDeep = "Block D0 is nested more than 32 levels deep";
    const std::vector<Scenario> scenarios = {
        {"far point",
         [] { return Into(DeliveredBase(), "ENTITIES", "0\nPOINT\n8\n0\n10\n1e10\n20\n1e10\n"); },
         400,
         {},
         farNote,
         farNote},
        {"R2000 entities not read",
         [] {
             std::ifstream in(VM_SOURCE_DIR "/tests/dxf/fixtures/r2000_unread.dxf", std::ios::binary);
             return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
         },
         400,
         {},
         "Not drawn, as the reader does not read them: 2 LWPOLYLINE, 1 MTEXT, 1 HATCH.",
         ""},
        {"cut view",
         LargePlan,
         3,
         {"The drawing is too slow to show whole: drawing stopped after 0.003 s"},
         "View cut after 0.003 s: ",
         "View cut after 0.003 s: "},
        {"1e400", [] { return WithNumber("1e400").first; }, 400, {numberMessage("1e400")}, "", ""},
        {"nan", [] { return WithNumber("nan").first; }, 400, {numberMessage("nan")}, "", ""},
        {"inf", [] { return WithNumber("-inf").first; }, 400, {numberMessage("-inf")}, "", ""},
        {"1e308 is a number, too far to draw", [] { return WithNumber("1e308").first; }, 400, {}, farNote, farNote},
        {"33 levels, outermost first", [] { return NestedBase(33, true); }, 400, {tooDeep}, "", ""},
        {"33 levels, innermost first", [] { return NestedBase(33, false); }, 400, {tooDeep}, "", ""},
        {"34 levels, outermost first", [] { return NestedBase(34, true); }, 400, {tooDeep}, "", ""},
        {"34 levels, innermost first", [] { return NestedBase(34, false); }, 400, {tooDeep}, "", ""},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        user.WriteBase(sc.base());
        prompts.asked.clear();
        window->FRepaintMs = sc.repaintMs;
        ShowWith(run->List());
        QTest::qWait(100); // a message waits for the event loop
        ASSERT_EQ(prompts.asked.size(), sc.messages.size());
        for (std::size_t i = 0; i < sc.messages.size(); ++i)
            EXPECT_TRUE(prompts.asked[i].text.startsWith(sc.messages[i])) << prompts.asked[i].text.toStdString();
        EXPECT_GT(CountColour(window->PlotImage(), qRgb(255, 0, 0)), 100) << "the traverse is drawn";
        if (sc.status.isEmpty()) // no note: what the mouse last met, if anything
            EXPECT_TRUE(window->StatusText().isEmpty() || window->StatusText().startsWith("Left click and drag"))
                << window->StatusText().toStdString();
        else
            EXPECT_TRUE(window->StatusText().contains(sc.status)) << window->StatusText().toStdString();
        Grab(QStringLiteral("plot_scenario_%1.png").arg(QString::fromLatin1(sc.name).replace(' ', '_')));

        // Zoom and pan go on whatever the drawing holds; the notes follow the view.
        Zoom_panel* cad = window->CadWin();
        const Params fitted = cad->Current_Params();
        cad->Zoom(1 / cad->Zoom_Factor);
        cad->ClientArea()->repaint();
        EXPECT_NE(cad->Current_Params(), fitted);
        EXPECT_EQ(cad->ZoomText()->text(), "1.25 : 1");
        const Params zoomed = cad->Current_Params();
        cad->Pan(100, 100, 150, 120);
        cad->ClientArea()->repaint();
        EXPECT_NE(cad->Current_Params(), zoomed);
        if (sc.zoomedStatus.isEmpty())
            EXPECT_FALSE(window->StatusText().contains("Not drawn")) << "said once, with the first view";
        else
            EXPECT_TRUE(window->StatusText().contains(sc.zoomedStatus)) << window->StatusText().toStdString();
        EXPECT_EQ(prompts.asked.size(), sc.messages.size()) << "the cut view's message is shown once per showing";
        window->hide();
    }
}

TEST_F(PlotWindow, CopiesTheViewAsABitmapTheSizeOfTheDrawingArea)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    QGuiApplication::clipboard()->clear();
    window->tbtCopyToClipboardClick();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), window->CadWin()->ClientArea()->size());
    // White inside a one-pixel black frame.
    const int w = copied.width(), h = copied.height();
    for (const QPoint& corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(copied.pixel(corner) & 0xFFFFFF, 0u) << corner.x() << "," << corner.y();
    EXPECT_EQ(CountColour(copied.copy(0, 0, w, 1), qRgb(0, 0, 0)), w);
    EXPECT_EQ(CountColour(copied.copy(0, 0, 1, h), qRgb(0, 0, 0)), h);
    EXPECT_EQ(copied.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(CountColour(copied, qRgb(255, 0, 0)), 100);

    // Zoomed in, the copy shows the zoomed view: fewer stations, so fewer labels.
    window->CadWin()->Zoom(1 / 4.0);
    const QImage zoomed = window->PlotImage();
    EXPECT_NE(zoomed, copied);
}

TEST_F(PlotWindow, MissingBaseDrawingShowsTheMessageAndCloses)
{
    QFile::remove(user.BasePath());
    const auto run = test::ComputeLines(test::kWorkedExample);
    window->FFileName = "job.trv";
    window->SetCalcList(&run->List());
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, window.get(), [&] {
        ADD_FAILURE() << "window stayed open";
        window->reject();
    });
    guard.start(kExecGuardMs);
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    ASSERT_EQ(prompts.asked.size(), 1u);
    // A plain message, titled as every plain message, naming every folder searched.
    EXPECT_EQ(prompts.asked[0].caption, QApplication::applicationName());
    const QStringList folders = BaseDrawingFolders(user.Path());
    ASSERT_GE(folders.size(), 3);
    QString expected = "Cannot find base file \"Drawing_bm_tbm.dxf\" for plot traverse \nin " +
                       QDir::toNativeSeparators(user.Path() + "Resources/");
    for (qsizetype i = 1; i < folders.size(); ++i)
        expected += "\nor " + QDir::toNativeSeparators(QDir::cleanPath(folders[i]) + "/");
    EXPECT_EQ(prompts.asked[0].text, expected + ".");
    EXPECT_TRUE(
        prompts.asked[0].text.endsWith(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/.")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->EntList().empty());
    // Nothing to save or copy.
    window->tbtSaveDXFClick();
    window->tbtCopyToClipboardClick();
    EXPECT_TRUE(prompts.fileCaptions.empty());
}

TEST_F(PlotWindow, DamagedBaseDrawingIsReportedByItsReaderAndTheTraverseStillPlotted)
{
    // A LINE whose coordinate is no number, and then no end of the section.
    user.WriteBase("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n");
    const auto run = test::ComputeLines(test::kWorkedExample);
    struct Answer {
        TPromptResult toWarning;
        const char* fatal; ///< the one error that ends the read
        const char* saved; ///< what a save of the plot says the saved drawing lacks
    };
    QTemporaryDir out;
    const QString saved = out.path() + "/damaged.dxf";
    for (const Answer& a :
         {Answer{TPromptResult::Ok, "No Entities or invalid Entities section in DXF file",
                 "The saved drawing leaves out 1 entity of the base drawing that the reader could not take in.\n"
                 "It also leaves out whatever the base drawing holds after the point where reading it stopped."},
          Answer{TPromptResult::Cancel, "User aborted",
                 "The saved drawing leaves out whatever the base drawing holds after the point where reading it "
                 "stopped."}}) {
        prompts.asked.clear();
        prompts.answers = {a.toWarning};
        ShowWith(run->List());
        ASSERT_EQ(prompts.asked.size(), 2u);
        EXPECT_EQ(prompts.asked[0].caption, "DXF read error warning");
        EXPECT_EQ(prompts.asked[0].buttons, TPromptButtons::OkCancel);
        // The value and the file are named, with the line.
        EXPECT_EQ(prompts.asked[0].text, "Invalid Floating point conversion: \"not a number\" in \"" + user.BasePath() +
                                             "\"\r\nError occured at or near line number 8");
        EXPECT_EQ(prompts.asked[1].caption, "DXF Read Error");
        EXPECT_EQ(prompts.asked[1].icon, TPromptIcon::Warning);
        EXPECT_EQ(prompts.asked[1].buttons, TPromptButtons::Ok);
        EXPECT_EQ(prompts.asked[1].text, a.fatal);
        ASSERT_NE(window->Drawing(), nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_GT(CountColour(window->PlotImage(), qRgb(255, 0, 0)), 100);
        prompts.files = {saved};
        window->tbtSaveDXFClick();
        ASSERT_EQ(prompts.asked.size(), 3u);
        EXPECT_EQ(prompts.asked[2].text, "Saved \"" + saved + "\".\n" + a.saved) << prompts.asked[2].text.toStdString();
        window->hide();
    }

    // More attributes than an insert holds: a plain message, and the read goes on.
    std::string base = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n66\n1\n";
    for (int i = 0; i < 17; ++i)
        base += "0\nATTRIB\n8\n0\n10\n0\n20\n0\n40\n1\n1\nv\n2\nT\n";
    base += "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    user.WriteBase(base);
    prompts.asked.clear();
    ShowWith(run->List());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QApplication::applicationName());
    EXPECT_EQ(prompts.asked[0].text, "This version only handles 16 ATTRIBs");
    EXPECT_EQ(prompts.asked[0].buttons, TPromptButtons::Ok);
    prompts.files = {saved};
    window->tbtSaveDXFClick();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, "Saved \"" + saved +
                                         "\".\nThe saved drawing leaves out 1 entity of the base drawing that the "
                                         "reader could not take in.")
        << prompts.asked[1].text.toStdString();
}

// The drawing of FIXTURE with its one model insert moved into the worked example's traverse.
std::string MovedOntoTheTraverse(const char* fixture)
{
    auto load = dxf::Create_From_File(fixture);
    EXPECT_TRUE(load.Ok()) << load.ERROR.MESSAGE;
    for (auto& layer : load.DRAWING->LAYER_LISTS)
        for (auto& list : layer->ENTITY_LISTS)
            for (auto& e : list->ENTITIES)
                if (auto* ins = dynamic_cast<dxf::Insert_*>(e.get())) {
                    ins->P1 = {1050, 950, 0};
                    ins->INIT_OCS_WCS_MATRIX(ins->AXIS);
                }
    return dxf::write_dxf_to_string(*load.DRAWING);
}

// A costly patch (blocks C0 to C20, each placing the one below four times: 4^20 short lines
// within a few metres) at E, N in the base drawing's entities.
std::string BaseWithCostlyPatch(double east, double north)
{
    std::string blocks = "0\nBLOCK\n8\n0\n2\nC0\n10\n0\n20\n0\n0\nLINE\n8\n0\n62\n3\n10\n0\n20\n0\n11\n0.5\n21\n0.5\n"
                         "0\nENDBLK\n";
    for (int k = 1; k <= 20; ++k) {
        blocks += "0\nBLOCK\n8\n0\n2\nC" + std::to_string(k) + "\n10\n0\n20\n0\n";
        for (const char* at : {"0\n20\n0", "0.1\n20\n0", "0\n20\n0.1", "0.1\n20\n0.1"})
            blocks += "0\nINSERT\n8\n0\n2\nC" + std::to_string(k - 1) + "\n10\n" + at + "\n";
        blocks += "0\nENDBLK\n";
    }
    return Into(Into(DeliveredBase(), "BLOCKS", blocks), "ENTITIES",
                "0\nINSERT\n8\n0\n2\nC20\n10\n" + std::to_string(east) + "\n20\n" + std::to_string(north) + "\n");
}

// Message boxes as the user gets them (a real modal QMessageBox), each closed after a while as
// a user reads and closes it; records whether a zoom button was held when each opened.
class RealBoxes final : public IUserPrompts {
  public:
    explicit RealBoxes(const Zoom_panel* cad) : cad_(cad) { SetPrompts(this); }
    ~RealBoxes() override { SetPrompts(nullptr); }
    struct Shown {
        QString text;
        bool zoomButtonHeld;
    };
    std::vector<Shown> shown;
    TPromptResult Message(QWidget* parent, const QString& caption, const QString& text, TPromptIcon icon,
                          TPromptButtons buttons) override
    {
        shown.push_back({text, cad_->Repeating()});
        QTimer::singleShot(kReadingMs, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        return QtUserPrompts().Message(parent, caption, text, icon, buttons);
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*, const QString&) override
    {
        return {};
    }

  private:
    static constexpr int kReadingMs = 300;
    const Zoom_panel* cad_;
};

// A hand's click on "Zoom out" (120 ms) whose view first reaches the repaint's time limit: the
// message about the cut view waited for the release and the zoom made one step. (A box opened
// while the button was held took its release, and the repetition ran on to 1:517.) Real X
// events under Xvfb with the xcb platform.
TEST_F(PlotWindow, OneClickOnZoomOutIsOneStepWhenItsViewHitsTheLimit)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "real X input: runs under Xvfb with the xcb platform";
    vm::test::XTestPointer pointer;
    if (!pointer.Ok()) {
        if (qEnvironmentVariable("CI") == "true")
            FAIL() << "libXtst.so.6 or the XTEST extension is missing";
        GTEST_SKIP() << "libXtst.so.6 or the XTEST extension is missing";
    }
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    const Params fit = window->CadWin()->Current_Params();
    window->hide();
    // Just outside the fitted view: a step out brings it in.
    user.WriteBase(BaseWithCostlyPatch(fit.XMax + 10, (fit.YMin + fit.YMax) / 2));
    window->FRepaintMs = 100;
    RealBoxes boxes(window->CadWin());
    window->activateWindow();
    ShowWith(run->List());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_FALSE(window->LastView().Cut) << "the fitted view passes the patch over";
    Zoom_panel* cad = window->CadWin();
    int steps = 0;
    QObject::connect(cad, &Zoom_panel::OnZoomout, [&] { ++steps; });

    QToolButton* out = cad->Zoom_Out_Button();
    pointer.MoveTo(out->mapToGlobal(out->rect().center()));
    QTest::qWait(100);
    pointer.Click(120);
    QTest::qWait(2000);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cad->ZoomText()->text(), "1 : 1.25");
    EXPECT_FALSE(cad->ZoomTimer()->isActive());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("The drawing is too slow to show whole"));
    EXPECT_FALSE(boxes.shown[0].zoomButtonHeld) << "the message waited for the release";
    EXPECT_TRUE(window->StatusText().startsWith("View cut after 0.1 s")) << window->StatusText().toStdString();
    Grab("plot_one_click_one_step.png");
}

// The same with the widget's own events (offscreen too): while the button is held the message
// waits, and it is shown once the button is released.
TEST_F(PlotWindow, TheCutViewsMessageWaitsUntilTheZoomButtonIsReleased)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    const Params fit = window->CadWin()->Current_Params();
    window->hide();
    user.WriteBase(BaseWithCostlyPatch(fit.XMax + 10, (fit.YMin + fit.YMax) / 2));
    window->FRepaintMs = 50;
    ShowWith(run->List());
    Zoom_panel* cad = window->CadWin();
    QTest::mousePress(cad->Zoom_Out_Button(), Qt::LeftButton);
    cad->ClientArea()->repaint();
    QTest::qWait(200);
    EXPECT_TRUE(window->LastView().Cut);
    EXPECT_TRUE(prompts.asked.empty()) << "no box while the button is held";
    QTest::mouseRelease(cad->Zoom_Out_Button(), Qt::LeftButton);
    QTest::qWait(200);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith("The drawing is too slow to show whole"));
}

// A message box opened over the plot window, parented to it as the window's own boxes are, while
// a zoom button is held ends the repetition: no step while the box is up or after it closed,
// though the button's release went to the box. The program's box (modal to the application) and
// one modal to the plot window alone. On the xcb lane the button is held by the X server.
TEST_F(PlotWindow, AMessageBoxOverThePlotWindowEndsAHeldZoomButtonsRepetition)
{
    constexpr int kBoxOpenMs = kFirstRepeatMs + 10 * kRepeatMs; // several repeats' worth
    constexpr int kSlackMs = 2000;                              // timers may run late on a loaded machine
    const bool x11 = QGuiApplication::platformName() == "xcb";
    vm::test::XTestPointer pointer;
    if (x11 && !pointer.Ok()) {
        if (qEnvironmentVariable("CI") == "true")
            FAIL() << "libXtst.so.6 or the XTEST extension is missing";
        GTEST_SKIP() << "libXtst.so.6 or the XTEST extension is missing";
    }
    const auto run = test::ComputeLines(test::kWorkedExample);
    window->activateWindow();
    ShowWith(run->List());
    Zoom_panel* cad = window->CadWin();
    QToolButton* in = cad->Zoom_In_Button();
    int steps = 0;
    QObject::connect(cad, &Zoom_panel::OnZoomin, [&] { ++steps; });

    // Opens a box parented to `parent` for kBoxOpenMs; whether it was parented and shown. The
    // repetition is noted as soon as the box shows, before the repeat timer could next run.
    bool repeatingOnShow = true;
    const struct {
        const char* name;
        std::function<bool(QWidget* parent)> open;
    } boxes[] = {
        {"the program's message box",
         [&](QWidget* parent) {
             bool parented = false;
             QTimer::singleShot(0, [&] { repeatingOnShow = cad->Repeating(); });
             QTimer::singleShot(kBoxOpenMs, [&] {
                 if (QWidget* box = QApplication::activeModalWidget()) {
                     parented = box->parentWidget() == parent && box->isVisible();
                     GrabWindow(*box, "plot_box_over_held_zoom_button.png");
                     box->close();
                 }
             });
             QtUserPrompts().Message(parent, QStringLiteral("Vornakel Max"), QStringLiteral("A message"),
                                     TPromptIcon::Warning, TPromptButtons::Ok);
             return parented;
         }},
        {"a box modal to the plot window",
         [&](QWidget* parent) {
             QMessageBox box(QMessageBox::Warning, QStringLiteral("Vornakel Max"), QStringLiteral("A message"),
                             QMessageBox::Ok, parent);
             box.setWindowModality(Qt::WindowModal);
             box.open();
             repeatingOnShow = cad->Repeating();
             QTest::qWait(kBoxOpenMs);
             const bool shown = box.isVisible();
             box.close();
             return shown;
         }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        const int pressed = steps;
        if (x11) {
            pointer.MoveTo(in->mapToGlobal(in->rect().center()));
            QTest::qWait(100);
            pointer.Button(true);
        } else {
            QTest::mousePress(in, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(steps >= pressed + 3, kFirstRepeatMs + kSlackMs); // repeating
        const int held = steps;
        repeatingOnShow = true;
        EXPECT_TRUE(b.open(window.get()));
        EXPECT_FALSE(repeatingOnShow) << "the window blocked by the box ends the repetition at once";
        EXPECT_EQ(steps, held) << "no step while the box was up";
        EXPECT_FALSE(cad->Repeating());
        EXPECT_FALSE(cad->ZoomTimer()->isActive());
        if (x11)
            pointer.Button(false);
        else
            QTest::mouseRelease(in, Qt::LeftButton);
        QTest::qWait(4 * kRepeatMs);
        EXPECT_EQ(steps, held) << "no step after the box closed";
    }
}

// A 4 KB base drawing whose 24 blocks each insert the one before four times: read at once, the
// traverse drawn, the base drawing until the repaint's time runs out, and the user told once,
// with the cause.
TEST_F(PlotWindow, NestedBlocksInTheBaseDrawingAreDrawnUpToTheLimitWithOneMessage)
{
    user.WriteBase(MovedOntoTheTraverse(VM_SOURCE_DIR "/tests/dxf/fixtures/nested_inserts.dxf"));
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QApplication::applicationName());
    EXPECT_TRUE(prompts.asked[0].text.startsWith("The drawing is too slow to show whole: drawing stopped after "
                                                 "0.4 s, with "))
        << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(prompts.asked[0].text.contains("placed by blocks inserted within blocks"))
        << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    // The traverse's layers come first and are drawn whole; zooming and copying repaint
    // without a second message.
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(255, 0, 0)), 100);
    Grab("plot_nested_blocks_drawn_to_the_limit.png");
    window->CadWin()->Zoom(0.5);
    window->CadWin()->ClientArea()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.asked.size(), 1u);
    // The next showing tells again, once.
    window->hide();
    ShowWith(run->List());
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.asked.size(), 2u);
}

// 8 KB whose 16 levels of blocks each place the one below three times, each copy turned: 43
// million texts at an angle, more than any machine draws in a repaint. Placed away from the
// traverse it costs nothing and the view is drawn whole; placed on it, every repaint stops in
// its time with the traverse drawn, and the message says where the time went.
TEST_F(PlotWindow, NestedRotatedTextsStopInTimeAndTheMessageNamesThem)
{
    QFile::remove(user.BasePath());
    ASSERT_TRUE(QFile::copy(VM_SOURCE_DIR "/tests/dxf/fixtures/nested_rotated_texts.dxf", user.BasePath()));
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.asked.empty()) << "outside the view: passed over whole";

    window->hide();
    user.WriteBase(MovedOntoTheTraverse(VM_SOURCE_DIR "/tests/dxf/fixtures/nested_rotated_texts.dxf"));
    ShowWith(run->List());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1u);
    const QString& text = prompts.asked[0].text;
    EXPECT_TRUE(text.contains("texts drawn at an angle")) << text.toStdString();
    EXPECT_TRUE(text.contains("placed by blocks inserted within blocks")) << text.toStdString();
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(255, 0, 0)), 100) << "the traverse is drawn";
    Grab("plot_nested_rotated_texts.png");
    // Zooming repaints within its time again, without a second message.
    QElapsedTimer timer;
    timer.start();
    window->CadWin()->Zoom(0.125);
    window->CadWin()->ClientArea()->repaint();
    QCoreApplication::processEvents();
    std::printf("zoomed repaint of nested rotated texts: %lld ms\n", static_cast<long long>(timer.elapsed()));
    Grab("plot_nested_rotated_texts_zoomed.png");
    EXPECT_EQ(prompts.asked.size(), 1u);
}

// A base drawing with a closed polyline, a 3DFACE and a SOLID beside the traverse: the first two
// are outlines, only the solid is filled. Two lines 16 m apart mark the height of the label of
// the fixed station A, which reads east, centred on A: the label fills that band, no more.
TEST_F(PlotWindow, BaseDrawingPolygonsAreOutlinesAndLabelsHaveTheirHeight)
{
    std::ifstream in(VM_SOURCE_DIR "/resources/Drawing_bm_tbm.dxf", std::ios::binary);
    std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = base.rfind("ENDSEC");
    ASSERT_NE(end, std::string::npos);
    const std::size_t at = base.rfind('\n', end - 3) + 1; // the code line before ENDSEC
    const std::string shapes = "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n"
                               "0\nVERTEX\n8\n0\n10\n1040\n20\n900\n0\nVERTEX\n8\n0\n10\n1060\n20\n900\n"
                               "0\nVERTEX\n8\n0\n10\n1060\n20\n920\n0\nVERTEX\n8\n0\n10\n1040\n20\n920\n0\nSEQEND\n"
                               "0\n3DFACE\n8\n0\n10\n1070\n20\n900\n11\n1090\n21\n900\n12\n1070\n22\n920\n"
                               "13\n1070\n23\n920\n"
                               "0\nSOLID\n8\n0\n10\n1100\n20\n900\n11\n1120\n21\n900\n12\n1100\n22\n920\n"
                               "13\n1120\n23\n920\n"
                               "0\nLINE\n8\n0\n10\n1004\n20\n992\n11\n1060\n21\n992\n"
                               "0\nLINE\n8\n0\n10\n1004\n20\n1008\n11\n1060\n21\n1008\n";
    base.insert(at, shapes);
    user.WriteBase(base);
    // A (fixed) at N 1000 E 1000, B below it, C (fixed) to the east of B; no angles shown, so
    // every label reads east.
    const auto list = test::HandList({{"Agj", 1000, 1000, true, true, false},
                                      {"B", 850, 1000, false, true, false},
                                      {"C", 850, 1150, true, true, false}});
    ShowWith(*list);
    EXPECT_TRUE(prompts.asked.empty());
    Zoom_panel* cad = window->CadWin();
    const auto px = [&](double east, double north) { return cad->Real_To_Screen({east, north, 0}, nullptr).P; };
    QImage image = window->PlotImage();
    const QColor white(Qt::white), black(Qt::black);
    EXPECT_EQ(image.pixelColor(px(1050, 910).X, px(1050, 910).Y), white) << "inside the closed polyline";
    EXPECT_EQ(image.pixelColor(px(1040, 910).X, px(1040, 910).Y), black) << "its edge";
    EXPECT_EQ(image.pixelColor(px(1074, 905).X, px(1074, 905).Y), white) << "inside the 3DFACE";
    EXPECT_EQ(image.pixelColor(px(1110, 910).X, px(1110, 910).Y), black) << "inside the SOLID";
    Grab("plot_polygons_outlined_solid_filled.png");

    // Close up on A's label: its blue ink lies within the 16 m band and fills most of it.
    for (int step = 0; step < 40 && cad->Current_Params().XScale < 8; ++step) {
        const dxf::ScreenPoint c = px(1030, 1000);
        cad->Recentre(c.X, c.Y);
        cad->Zoom(1 / 1.25);
    }
    cad->ClientArea()->repaint();
    image = window->PlotImage();
    const int top = px(1030, 1008).Y, bottom = px(1030, 992).Y;
    int inkTop = image.height(), inkBottom = -1;
    for (int y = px(1030, 1030).Y; y <= px(1030, 970).Y; ++y)
        for (int x = px(1009, 0).X; x <= px(1040, 0).X; ++x)
            if (y >= 0 && y < image.height() && x >= 0 && x < image.width() &&
                image.pixelColor(x, y) == QColor(0, 0, 255)) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_GE(inkBottom, 0) << "no label ink";
    EXPECT_GE(inkTop, top - 1);
    EXPECT_LE(inkBottom, bottom + 1);
    EXPECT_GT(inkBottom - inkTop, (bottom - top) * 6 / 10);
    Grab("plot_label_beside_its_height.png");
}

// Labels and symbols map only their own points: zoomed in on a UTM station, nothing is left out
// as too far away until a station, a symbol or a label (within 200 m of a station) passes the
// pixel limit, and the zoom goes on past it with what can be drawn.
TEST_F(PlotWindow, LabelsNeedNotMapTheOriginSoUtmZoomReachesThePixelLimit)
{
    const auto run = test::ComputeProject(VM_SOURCE_DIR "/resources/samples/utm_traverse.trv");
    ASSERT_TRUE(run && run->calc.FCanCompute);
    ShowWith(run->List(), VM_SOURCE_DIR "/resources/samples/utm_traverse.trv");
    Zoom_panel* cad = window->CadWin();
    QWidget* area = cad->ClientArea();
    // Zoom in on the first station, re-centring on it at every step as a user double-clicking
    // it would, until something is left out.
    const TCalcStation* first = run->List().Station(0);
    ASSERT_NE(first, nullptr);
    const dxf::Point3D at{first->FAdjCoord.East, first->FAdjCoord.North, 0};
    int steps = 0;
    for (; steps < 200 && window->LastView().LeftOut == 0; ++steps) {
        const dxf::ScreenPoint px = cad->Real_To_Screen(at, nullptr).P;
        cad->Recentre(px.X, px.Y);
        area->repaint();
        cad->Zoom(1 / cad->Zoom_Factor);
        area->repaint();
    }
    ASSERT_GT(window->LastView().LeftOut, 0);
    const double ratio = cad->Current_Params().XScale / cad->Original_Params().XScale;
    EXPECT_GT(ratio, 1e5) << "left out after " << steps << " steps";
    double far = 0;
    const Params& v = cad->Current_Params();
    for (std::int32_t i = 0; i < run->List().Count(); ++i)
        if (const TCalcStation* s = run->List().Station(i))
            far = std::max({far, std::fabs(s->FAdjCoord.East - v.XMin), std::fabs(v.YMax - s->FAdjCoord.North)});
    EXPECT_GT((far + 200) * v.XScale, kMaxPixel);
    EXPECT_TRUE(window->StatusText().contains("too far away to draw in this view"))
        << window->StatusText().toStdString();
    EXPECT_TRUE(cad->ZoomText()->text().contains("E+0")) << cad->ZoomText()->text().toStdString();
    EXPECT_GT(CountColour(window->PlotImage(), qRgb(0, 0, 255)), 100) << "the station's symbol fills the view";
    Grab("vm_plot_utm_deepest.png");
    const Params deepest = cad->Current_Params();
    cad->Zoom(1 / cad->Zoom_Factor);
    area->repaint();
    EXPECT_NE(cad->Current_Params(), deepest) << "the zoom goes on";
}

TEST_F(PlotWindow, ResultListWithoutCoordinatesOrWithCoincidentStations)
{
    // No station shows a coordinate: an empty plot, no crash.
    std::vector<test::HandStation> hidden(3, test::HandStation{"S", 5, 5, true});
    for (auto& s : hidden)
        s.shown = false;
    const auto none = test::HandList(hidden);
    ShowWith(*none);
    EXPECT_TRUE(window->CadWin()->Initialized());
    const QSize area = window->CadWin()->ClientArea()->size();
    EXPECT_EQ(CountColour(window->PlotImage(), qRgb(255, 255, 255)), (area.width() - 2) * (area.height() - 2));
    window->hide();

    // Every station at one place: a finite view centred on it.
    const auto same = test::HandList({{"A", 5, 5, true}, {"B", 5, 5, true}, {"C", 5, 5}, {"D", 5, 5, true}});
    ShowWith(*same);
    const Params& p = window->CadWin()->Current_Params();
    EXPECT_TRUE(std::isfinite(p.XScale) && p.XScale > 0);
    constexpr double kLabelReachM = 40; // labels and symbols widen the box on their side
    EXPECT_NEAR(p.XMid, 5, kLabelReachM);
    EXPECT_NEAR(p.YMid, 5, kLabelReachM);
}

TEST_F(PlotWindow, StatusTextsAndToolBar)
{
    const auto run = test::ComputeLines(test::kWorkedExample);
    ShowWith(run->List());
    struct Hint {
        QWidget* widget;
        const char* text;
    };
    QToolBar* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (const Hint& h :
         {Hint{bar->widgetForAction(window->tbtSaveDXF()), "Save to Autocad DXF file format."},
          Hint{bar->widgetForAction(window->tbtCopyToClipboard()), "Copy image to clipboard."},
          Hint{bar->widgetForAction(window->tbtExit()), "Exit traverse plotting."},
          Hint{window->CadWin()->ClientArea(), "Left click and drag to zoom. Middle click and drag to pan map."}}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(h.widget, &enter);
        EXPECT_EQ(window->StatusText(), h.text);
    }
    window->tbtExit()->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PlotWindow, EachShowingRebuildsAndRefits)
{
    const auto small = test::ComputeLines(test::kWorkedExample);
    ShowWith(small->List());
    window->CadWin()->Zoom(0.5);
    window->hide();
    const auto far =
        test::HandList({{"P", 5000, 5000, true}, {"Q", 5000, 9000, true}, {"R", 8000, 7000}, {"S", 5000, 5000, true}});
    ShowWith(*far);
    const Zoom_panel* cad = window->CadWin();
    EXPECT_EQ(cad->Current_Params(), cad->Original_Params());
    EXPECT_EQ(cad->Previous_Params(), cad->Original_Params());
    EXPECT_NEAR(cad->Current_Params().XMid, 7000, 100);
    EXPECT_EQ(window->Drawing()->LAYER_LISTS[0]->ENTITY_LISTS[0]->ENTITIES.size(), 3u);
}

TEST(PlotFont, HasGlyphsForThaiStationNames)
{
    // A missing font shows boxes without any error: every glyph must be a real one.
    QTextLayout layout(QString::fromUtf8("หมุดหลักฐาน BM-1"), PlotFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes())
            EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
}

} // namespace
} // namespace vm::plot
