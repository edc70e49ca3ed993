// The reader works on the GUI thread and returns to the event loop only when it is done. A
// window shown there is not mapped on X11 until the window system has been heard, so after
// showing the box (and after each step of its bar) events other than user input are processed
// until the box is exposed, for at most kExposeLimitMs; then it is painted at once.
#include "plot/Thinkbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace {
constexpr int kFontPixels = 12;
constexpr int kBarPanelHeight = 24;
constexpr int kBarHeight = 13;
constexpr int kBarTop = 4;
constexpr int kBarLeft = 8;
constexpr int kDesignWidth = 272;
constexpr int kDesignHeight = 98;
constexpr int kExposeLimitMs = 500; // a box the window system does not show by then is not waited for

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
} // namespace

TThinking_box::TThinking_box(QWidget* OWNER)
    : QWidget(OWNER, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(kDesignWidth, kDesignHeight);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixels);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    think_msg = new QLabel(QStringLiteral("You should not see this"), this);
    think_msg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    think_msg->setLineWidth(1);
    think_msg->setAlignment(Qt::AlignCenter);
    think_msg->setEnabled(false);
    barpanel = new QFrame(this);
    barpanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    barpanel->setLineWidth(1);
    barpanel->setEnabled(false);
    barpanel->hide();
    bar = new QProgressBar(barpanel);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->setGeometry(59, kBarTop, 150, kBarHeight);

    const QFontMetrics fm(think_msg->font());
    fsize_ = QSize(fm.horizontalAdvance(QLatin1Char('8')), fm.height());
}

void TThinking_box::show_box(QWidget* PARENT, const QString& MSSAGE, bool WITH_BAR)
{
    const int w = fsize_.width() * static_cast<int>(MSSAGE.size()) + 12;
    const int h = fsize_.height() + (WITH_BAR ? 30 : 6);
    QPoint origin;
    QSize area;
    if (PARENT) {
        area = PARENT->rect().size();
        origin = PARENT->mapToGlobal(QPoint(0, 0));
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->geometry().size();
        origin = screen->geometry().topLeft();
    }
    gave_up_ = false;
    barpanel->hide();
    if (WITH_BAR) {
        barpanel->setFixedHeight(kBarPanelHeight);
        bar->setGeometry(kBarLeft, kBarTop, w - 16, kBarHeight);
    }
    setGeometry(origin.x() + (area.width() - w) / 2, origin.y() + (area.height() - h) / 2, w, h);
    think_msg->setText(MSSAGE);
    const int msg_height = WITH_BAR ? h - kBarPanelHeight : h;
    think_msg->setGeometry(0, 0, w, msg_height);
    if (WITH_BAR) {
        barpanel->setGeometry(0, msg_height, w, kBarPanelHeight);
        barpanel->show();
    }
    show();
    active_ = true;
    Let_Window_System_Show();
}

void TThinking_box::Let_Window_System_Show()
{
    QElapsedTimer waited;
    waited.start();
    const auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    // Once the window system has not shown the box in time, the bar's steps do not wait again.
    while (!exposed() && !gave_up_ && waited.elapsed() < kExposeLimitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    gave_up_ = !exposed();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // hands the paint over
}

void TThinking_box::Thinking(QWidget* PARENT, const QString& MSSAGE)
{
    show_box(PARENT, MSSAGE, false);
}

void TThinking_box::Thinking_bar(QWidget* PARENT, const QString& MSSAGE)
{
    show_box(PARENT, MSSAGE, true);
}

void TThinking_box::Stopped_thinking()
{
    hide();
    barpanel->hide();
    active_ = false;
}

void TThinking_Reader_UI::Thinking(std::string_view MSG)
{
    box_.Thinking(parent_, Text(MSG));
}

void TThinking_Reader_UI::Thinking_Bar(std::string_view MSG)
{
    box_.Thinking_bar(parent_, Text(MSG));
    box_.bar->setValue(percent_);
}

void TThinking_Reader_UI::Progress(std::uint64_t DONE, std::uint64_t TOTAL)
{
    if (TOTAL == 0)
        return;
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, DONE * 100 / TOTAL));
    percent_ = percent;
    if (percent != box_.bar->value()) {
        box_.bar->setValue(percent);
        box_.Let_Window_System_Show();
    }
}

void TThinking_Reader_UI::Message_Delay(int MS)
{
    if (waits_)
        QThread::msleep(static_cast<unsigned long>(MS));
}

bool TThinking_Reader_UI::Continue_After_Entity_Error(std::string_view TEXT)
{
    if (!ASK_CONTINUE)
        return false;
    return ASK_CONTINUE(Text(TEXT));
}

void TThinking_Reader_UI::Entity_Message(std::string_view TEXT)
{
    if (TELL)
        TELL(Text(TEXT));
}

void TThinking_Reader_UI::Read_Error(std::string_view TEXT)
{
    if (SHOW_ERROR)
        SHOW_ERROR(Text(TEXT));
}
