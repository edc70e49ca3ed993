// The busy box: a small borderless window with a one-line message and an optional progress
// bar, shown while the DXF reader works on the GUI thread; and the reader's view of it.
#pragma once

#include "dxf/DXF_read.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <functional>

/// Never modal, never takes the focus, always on top. Sizes follow the width of the
/// character "8" in its fixed-pitch font, so a message always fits on one line.
class TThinking_box : public QWidget {
    Q_OBJECT
  public:
    /// OWNER keeps the box (it is a separate top-level tool window).
    explicit TThinking_box(QWidget* OWNER);

    /// Shows MSSAGE without the bar, centred over PARENT's client area (the screen when null).
    void Thinking(QWidget* PARENT, const QString& MSSAGE);
    /// The same with the progress bar (range 0 to 100) below the message.
    void Thinking_bar(QWidget* PARENT, const QString& MSSAGE);
    /// Hides the box; harmless when hidden.
    void Stopped_thinking();

    bool Thinkbox_active() const { return active_; }
    /// Pixel size of "8" in the message font.
    QSize FSize() const { return fsize_; }

    QLabel* think_msg;
    QFrame* barpanel;
    QProgressBar* bar;

    /// Lets the window system show the box's current state: events other than user input
    /// are processed until the box is exposed, for at most a short while.
    void Let_Window_System_Show();

  private:
    void show_box(QWidget* PARENT, const QString& MSSAGE, bool WITH_BAR);
    QSize fsize_;
    bool active_ = false;
    bool gave_up_ = false; ///< not exposed in time since it was last shown
};

/// The reader's busy box and questions through a TThinking_box. Waits (the 1500 ms that
/// keep a message readable) can be switched off for tests.
class TThinking_Reader_UI : public vm::dxf::DXF_Reader_UI {
  public:
    /// BOX and PARENT borrowed; PARENT may be null.
    TThinking_Reader_UI(TThinking_box& BOX, QWidget* PARENT, bool WAITS = true)
        : box_(BOX), parent_(PARENT), waits_(WAITS)
    {
    }
    /// Asked when an entity cannot be read: true goes on (OK), false stops (Cancel).
    /// Unset: the read stops.
    std::function<bool(const QString& TEXT)> ASK_CONTINUE;
    /// Told a plain message about an entity that is left out; the read goes on.
    std::function<void(const QString& TEXT)> TELL;
    /// Shown the error that ended the read.
    std::function<void(const QString& TEXT)> SHOW_ERROR;

    void Thinking(std::string_view MSG) override;
    void Thinking_Bar(std::string_view MSG) override;
    void Progress(std::uint64_t DONE, std::uint64_t TOTAL) override;
    void Stopped_Thinking() override { box_.Stopped_thinking(); }
    void Message_Delay(int MS) override;
    bool Continue_After_Entity_Error(std::string_view TEXT) override;
    void Entity_Message(std::string_view TEXT) override;
    void Read_Error(std::string_view TEXT) override;

  private:
    TThinking_box& box_;
    QWidget* parent_;
    bool waits_;
    int percent_ = 0; ///< of the file read so far: the bar shows it again after a message
};
