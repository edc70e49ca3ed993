// The main window's owner-drawn status bar: panel widths, texts, the export progress overlay
// and the painting of the three panels.

#include "app/StatusPanels.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>

namespace vm {

// Each TPanel is filled in field order (text, least width, share, background, foreground, italic,
// raised), so only panel 0 is bevelled and only panel 2 is italic.
TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent)
{
    // Panels 0 and 1 keep the designed proportions of the window (1000 and 1050 of 2650).
    FPanels[0] = {{}, 240, 1000.0 / 2650.0, QColor(192, 220, 192), Qt::black, false, true};
    FPanels[1] = {{}, 380, 1050.0 / 2650.0, QColor(255, 230, 230), QColor(0, 128, 128), false, false};
    // Panel 2 has no share: PanelRect gives it whatever width is left, at least 50.
    FPanels[2] = {{}, 50, 0, QColor(243, 243, 173), Qt::black, true, false};
    QFont f("Arial");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TStatusPanels::sizeHint() const
{
    // The height is one line of the 12-pixel font plus 8 pixels; with the fixed vertical policy
    // this is the bar's height, while 800 is only a starting width.
    return {800, fontMetrics().height() + 8};
}

void TStatusPanels::SetText(int panel, const QString& text)
{
    // at() throws std::out_of_range for a panel outside 0 to 2.
    FPanels.at(static_cast<std::size_t>(panel)).text = text;
    if (panel == 2)
        PlaceOverlay();
    update();
}

int TStatusPanels::PanelWidth(int panel) const
{
    const TPanel& p = FPanels.at(static_cast<std::size_t>(panel));
    // Example: at a bar width of 800, panel 0 gets max(240, 301) = 301 and panel 1 gets max(380,
    // 316) = 380.
    return std::max(p.width, static_cast<int>(p.share * width()));
}

QRect TStatusPanels::PanelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidth(i) + 2;
    // Continuing the example, panel 2 starts at 301 + 2 + 380 + 2 = 685 and is max(50, 115) = 115
    // wide; on a narrow bar it can reach past the right edge.
    const int width = panel == 2 ? std::max(FPanels[2].width, this->width() - left) : PanelWidth(panel);
    return QRect(left, 0, width, height());
}

void TStatusPanels::PlaceOverlay()
{
    // The progress bar lies over panel 2 once that panel has shown text.
    if (!FOverlay || FPanels[2].text.isEmpty())
        return;
    const QRect r = PanelRect(2);
    // The overlay stops 5 pixels short of the panel's right side.
    FOverlay->setGeometry(r.left(), r.top(), r.width() - 5, r.height());
}

void TStatusPanels::resizeEvent(QResizeEvent*)
{
    PlaceOverlay();
}

bool TStatusPanels::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(e)->pos();
        for (int i = 0; i < 3; ++i)
            if (PanelRect(i).contains(pos) && !Text(i).isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), Text(i), this);
                return true;
            }
        // Returning true in both branches keeps the base class from showing a widget-wide tooltip;
        // a point over a gap or an empty panel hides any tip already shown.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < 3; ++i) {
        const TPanel& panel = FPanels[static_cast<std::size_t>(i)];
        const QRect r = PanelRect(i);
        if (panel.raised) {
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
        if (panel.text.isEmpty())
            continue;
        // Inset by one pixel so the fill does not cover the bevel lines.
        p.fillRect(r.adjusted(1, 1, -1, -1), panel.background);
        QFont f = font();
        f.setItalic(panel.italic);
        p.setFont(f);
        p.setPen(panel.foreground);
        p.setClipRect(r);
        // A text longer than its panel ends in an ellipsis; the tooltip shows it whole.
        const QRect textRect = r.adjusted(4, 0, -2, 0);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(panel.text, Qt::ElideRight, textRect.width()));
        // Clipping is switched off so the next panel's bevel is not clipped to this rectangle.
        p.setClipping(false);
    }
}

} // namespace vm
