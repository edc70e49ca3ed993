#pragma once
// The about box: credit lines scrolling upwards, one pixel every 30 ms while the box is shown.
// Lines that begin with "https://" are links: red and underlined under the mouse, opened in the
// desktop's browser on a click.

#include "app/dialogs/ScrollingCredits.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QTimer;

namespace vm {

/// The program's file version, as the version line of the credits shows it.
inline constexpr char kProgramFileVersion[] = "2.75.2.6376";

class TScrollingText : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 30;

    explicit TScrollingText(QWidget* parent);

    void SetLines(const QStringList& lines);
    /// Runs or stops the scrolling; running (re)fits the state to the control's size.
    void SetActive(bool on);
    bool IsActive() const { return FActive; }

    /// Opens a link; the desktop's browser unless a test puts something else here.
    std::function<void(const QString&)> FOpenUrl;

    const TScrollingCredits& Credits() const { return FCredits; }
    QTimer* Timer() const { return FTimer; }
    /// Moves the text one step, as the timer does.
    void DoTimer();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void Init();
    QFont LineFont() const;

    TScrollingCredits FCredits;
    QTimer* FTimer = nullptr;
    bool FActive = false;
};

class TfrmAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAboutBox(QWidget* owner);

    /// The credit lines, markup prefixes included.
    static QStringList CreditLines();

    TScrollingText* ScrollText = nullptr;
    QPushButton* Button1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* Panel1 = nullptr;
};

} // namespace vm
