#pragma once
// Every message box and file dialog of the windows goes through this one interface, so tests can
// answer them. The production side (QtUserPrompts) shows QMessageBox and QFileDialog.

#include <QString>
#include <QStringList>

class QWidget;

namespace vm {

enum class TPromptIcon { None, Information, Warning, Error, Confirmation };
/// `YesCancelDefaultCancel`, `YesNoDefaultNo`: for questions whose Yes destroys something, so
/// Return keeps it.
enum class TPromptButtons { Ok, OkCancel, YesCancel, YesCancelDefaultCancel, YesNo, YesNoDefaultNo, YesNoCancel };
enum class TPromptResult { Ok, Cancel, Yes, No };

class IUserPrompts {
  public:
    virtual ~IUserPrompts() = default;

    /// A modal message box; returns the button pressed (Cancel for a closed box).
    virtual TPromptResult Message(QWidget* parent, const QString& caption, const QString& text,
                                  TPromptIcon icon = TPromptIcon::None,
                                  TPromptButtons buttons = TPromptButtons::Ok) = 0;

    /// File to open; empty when cancelled. `filters` in Qt's form ("Name (*.a *.b);;All (*)").
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filters) = 0;

    /// File to save; empty when cancelled. `selectedFilter` is in/out: the filter chosen. With a
    /// `defaultSuffix`, a name typed without one gets the chosen filter's extension (else the
    /// default) before the dialog asks about replacing an existing file, so the question is
    /// about the file that will be written.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filters,
                                 QString* selectedFilter = nullptr, const QString& defaultSuffix = {}) = 0;
};

/// The extension a save dialog adds for `filter` ("Name (*.ext)" gives "ext"): the extension of
/// the filter's first plain "*.ext" pattern, else `defaultSuffix` ("All files (*.*)").
QString SaveSuffixFor(const QString& filter, const QString& defaultSuffix);
/// `path` with "." + `suffix` added when its file name has no dot, as the file dialog does.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

/// The prompts every window uses; a test may install its own (pass nullptr to restore).
IUserPrompts& Prompts();
void SetPrompts(IUserPrompts* prompts);

/// Shows the real QMessageBox / QFileDialog.
class QtUserPrompts final : public IUserPrompts {
  public:
    TPromptResult Message(QWidget* parent, const QString& caption, const QString& text, TPromptIcon icon,
                          TPromptButtons buttons) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filters) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filters,
                         QString* selectedFilter, const QString& defaultSuffix) override;
};

} // namespace vm
