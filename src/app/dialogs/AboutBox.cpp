// The about box: its credit lines, the scrolling control that draws them and the link clicks.

#include "app/dialogs/AboutBox.h"

#include "app/dialogs/DialogCommon.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace vm {

namespace {

// Window design at 240 dpi.
constexpr int kClientWidth = 990;
constexpr int kClientHeight = 633;
// The scrolling control gets the height the panel leaves: with zero margins, zero spacing and a
// stretch of 1 it is 633 - 89 = 544 design pixels high.
constexpr int kPanelHeight = 89;
constexpr int kButtonWidth = 117;
constexpr int kButtonHeight = 49;

// Gives the pen colour of a style. Plain, Bold and Italic fall to black because paintEvent sets
// bold and italic on the font, and it gives link lines their own colour.
QColor StyleColour(TCreditStyle s)
{
    switch (s) {
    case TCreditStyle::Blue:
        return QColor(0, 0, 255);
    case TCreditStyle::Red:
        return QColor(255, 0, 0);
    case TCreditStyle::Purple:
        return QColor(128, 0, 128);
    case TCreditStyle::Green:
        return QColor(0, 128, 0);
    default:
        return Qt::black;
    }
}

} // namespace

// The timer is created stopped and runs only between SetActive(true) and SetActive(false). Opaque
// painting is allowed because paintEvent fills the whole rectangle white first. Mouse tracking
// makes mouseMoveEvent arrive without a pressed button, which the link highlight needs.
TScrollingText::TScrollingText(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ScrollText"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FTimer->setInterval(kIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TScrollingText::DoTimer);
    FOpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

// Replacing FCredits resets the scroll state, offset included. While scrolling, Init puts the new
// text just below the bottom edge; while idle that waits for SetActive or a resize.
void TScrollingText::SetLines(const QStringList& lines)
{
    std::vector<std::string> v;
    v.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& s : lines)
        v.push_back(s.toStdString());
    FCredits = TScrollingCredits(std::move(v));
    if (FActive)
        Init();
}

QFont TScrollingText::LineFont() const
{
    return DialogFont(QStringLiteral("Tahoma"), 9);
}

void TScrollingText::Init()
{
    FCredits.Init(height(), QFontMetrics(LineFont()).height());
}

// Init runs before the timer starts. Init keeps an offset once it is set, so showing the box again
// resumes where it stopped rather than from the bottom.
void TScrollingText::SetActive(bool on)
{
    FActive = on;
    if (on) {
        Init();
        FTimer->start();
    } else {
        FTimer->stop();
    }
    update();
}

// At one pixel per 30 ms tick the text climbs about 33 pixels a second. The guard keeps direct
// calls from moving an idle control.
void TScrollingText::DoTimer()
{
    if (!FActive)
        return;
    FCredits.Tick();
    update();
}

void TScrollingText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Init();
}

void TScrollingText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!FActive)
        return;
    const std::vector<std::string>& lines = FCredits.Lines();
    const int lh = FCredits.LineHeight();
    for (int i = FCredits.EndLine(); i >= FCredits.StartLine(); --i) {
        const TCreditLine line = ParseCreditLine(lines[static_cast<std::size_t>(i)]);
        if (line.Text.empty())
            continue;
        QFont f = LineFont();
        QColor colour = StyleColour(line.Style);
        f.setBold(line.Style == TCreditStyle::Bold);
        f.setItalic(line.Style == TCreditStyle::Italic);
        // A link's colour replaces its style colour: red and underlined while it is the line under
        // the mouse, blue otherwise.
        if (line.Link) {
            const bool hot = i == FCredits.ActiveLine();
            colour = hot ? QColor(255, 0, 0) : QColor(0, 0, 255);
            f.setUnderline(hot);
        }
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRect(0, FCredits.LineTop(i), width(), lh), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(line.Text));
    }
}

void TScrollingText::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    FCredits.MouseMove(event->position().toPoint().y());
    setCursor(FCredits.ActiveLineIsURL() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Any mouse button opens the link, but only while the pointer's line is a link; the stored line is
// passed as it is.
void TScrollingText::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (FCredits.ActiveLineIsURL() && FOpenUrl)
        FOpenUrl(QString::fromStdString(FCredits.ActiveLineText()));
}

// The first character picks the style, as ParseCreditLine reads it. Each " " entry parses to an
// empty line that draws nothing but keeps a gap.
QStringList TfrmAboutBox::CreditLines()
{
    const QString blank = QStringLiteral(" ");
    return {
        QStringLiteral("#Vornakel Max"),
        blank,
        QStringLiteral("&version ") + QLatin1String(kProgramFileVersion),
        blank,
        QStringLiteral("For Civil/Surveyor"),
        blank,
        QStringLiteral("#Written by the Vornakel Max developers"),
        blank,
        QStringLiteral("@Built in C++20 with a cross-platform widget toolkit"),
        blank,
        blank, // no web address of our own to give
        blank,
        QStringLiteral("%Use to calculate single loop traverse."),
        blank,
        QStringLiteral("&Design for usability."),
        blank,
        QStringLiteral("$Freeware"),
        blank,
        QStringLiteral("Free to use, copy and give away."),
        QStringLiteral("It comes without any warranty."),
        blank,
        QStringLiteral("^Thank you for surveying with us."),
    };
}

TfrmAboutBox::TfrmAboutBox(QWidget* owner) : QDialog(owner, FixedDialogFlags())
{
    setObjectName(QStringLiteral("frmAboutBox"));
    setWindowTitle(QStringLiteral("About  Vornakel Max"));
    setFont(DialogFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(DesignPx(kClientWidth), DesignPx(kClientHeight));

    ScrollText = new TScrollingText(this);
    ScrollText->SetLines(CreditLines());
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(DesignPx(kPanelHeight));
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setFixedSize(DesignPx(kButtonWidth), DesignPx(kButtonHeight));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(ScrollText, 1);
    main->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system. They neither recentre the box nor restart the
    // scrolling.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    // Centres the button in the panel, which has no layout, using integer halves: a panel 400 wide
    // and a button 47 wide give x = 200 - 23 = 177.
    Button1->move(Panel1->width() / 2 - Button1->width() / 2, (Panel1->height() - Button1->height()) / 2);
    ScrollText->SetActive(true);
}

void TfrmAboutBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // No scrolling (and no timer) while nobody can see it.
    if (!event->spontaneous())
        ScrollText->SetActive(false);
}

} // namespace vm
