#pragma once
// The main window's owner-drawn status bar: three panels, each with its own colours.

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>

namespace vm {

class TStatusPanels : public QWidget {
    Q_OBJECT
  public:
    struct TPanel {
        QString text;
        int width = 0;    ///< least width, logical pixels; the last panel takes the rest
        double share = 0; ///< share of the bar's width, when that is more
        QColor background, foreground;
        bool italic = false;
        bool raised = false;
    };

    explicit TStatusPanels(QWidget* parent);

    void SetText(int panel, const QString& text);
    QString Text(int panel) const { return FPanels.at(static_cast<std::size_t>(panel)).text; }
    /// The width panel 0 or 1 has now: its share of the bar, at least its least width.
    int PanelWidth(int panel) const;
    /// The rectangle of a panel in this widget's coordinates.
    QRect PanelRect(int panel) const;
    /// A widget kept over panel 2 while it shows text (the export progress bar).
    void SetPanel2Overlay(QWidget* w) { FOverlay = w; }

    QSize sizeHint() const override;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void PlaceOverlay();

    std::array<TPanel, 3> FPanels;
    QWidget* FOverlay = nullptr; // borrowed
};

} // namespace vm
