// The prompts interface in use (tests swap it) and its production side with QMessageBox and
// QFileDialog, plus the default-suffix rule of the save dialogs.

#include "ui/UserPrompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace vm {

namespace {
// Null means no test has installed its own prompts, so Prompts() falls back to the production
// object.
IUserPrompts* gPrompts = nullptr;
} // namespace

IUserPrompts& Prompts()
{
    // A function-local static: built on the first call and kept until exit, so it stays usable
    // while a test's prompts are installed and after SetPrompts(nullptr).
    static QtUserPrompts real;
    return gPrompts ? *gPrompts : real;
}

void SetPrompts(IUserPrompts* prompts)
{
    // Only the pointer is stored, with no ownership, so the caller must keep the object alive
    // until it passes nullptr again.
    gPrompts = prompts;
}

TPromptResult QtUserPrompts::Message(QWidget* parent, const QString& caption, const QString& text, TPromptIcon icon,
                                     TPromptButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // Error becomes QMessageBox's Critical icon and Confirmation its Question icon; the other
    // values map by name.
    switch (icon) {
    case TPromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case TPromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TPromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TPromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TPromptIcon::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case TPromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TPromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case TPromptButtons::YesCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        break;
    case TPromptButtons::YesCancelDefaultCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    case TPromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TPromptButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        // Escape is set to press No, so dismissing this box returns No.
        box.setEscapeButton(QMessageBox::No);
        break;
    case TPromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Ok, Yes and No map across; every other result, including Cancel and a box closed by other
    // means, falls to the default branch and yields Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return TPromptResult::Ok;
    case QMessageBox::Yes:
        return TPromptResult::Yes;
    case QMessageBox::No:
        return TPromptResult::No;
    default:
        return TPromptResult::Cancel;
    }
}

QString QtUserPrompts::OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filters)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filters);
}

QString QtUserPrompts::SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filters,
                                    QString* selectedFilter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption, dir, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A null or empty filter leaves the dialog on its first filter.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (!defaultSuffix.isEmpty()) {
        // The suffix follows the filter shown at opening and, through filterSelected, each filter
        // the user switches to. The dialog is also the connection's context, so the lambda's
        // reference to it never outlives it.
        dialog.setDefaultSuffix(SaveSuffixFor(dialog.selectedNameFilter(), defaultSuffix));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString& f) {
            dialog.setDefaultSuffix(SaveSuffixFor(f, defaultSuffix));
        });
    }
    // Cancelling returns an empty string and leaves *selectedFilter as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QString typed = dialog.selectedFiles().constFirst();
    if (defaultSuffix.isEmpty())
        return typed;
    // A desktop's own dialog may hand back the name as typed: the question is then asked here.
    const QString path = WithDefaultSuffix(typed, dialog.defaultSuffix());
    // The replace question is asked only when a suffix was added here and the completed file
    // exists. For example, "out/table" with "(*.csv)" becomes "out/table.csv". Any answer but Yes
    // returns empty.
    if (path != typed && QFileInfo::exists(path) &&
        Message(parent, caption, QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(path),
                TPromptIcon::Warning, TPromptButtons::YesNo) != TPromptResult::Yes)
        return {};
    return path;
}

QString SaveSuffixFor(const QString& filter, const QString& defaultSuffix)
{
    // The first "*.ext" followed by whitespace, ";" or ")" is taken, so "Excel XML spreadsheet
    // (*.xlsx)" gives "xlsx". In "All files (*.*)" no letter follows the dot, so defaultSuffix is
    // returned.
    static const QRegularExpression firstPattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+)(?=[\s;)]))"));
    const QRegularExpressionMatch m = firstPattern.match(filter);
    return m.hasMatch() ? m.captured(1) : defaultSuffix;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    // A dot anywhere in the file name blocks the suffix, so "v1.2" and ".hidden" are returned as
    // they are; an existing folder is returned unchanged too.
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')) ||
        QFileInfo(path).isDir())
        return path;
    // "out/report" with "csv" gives "out/report.csv".
    return path + QLatin1Char('.') + suffix;
}

} // namespace vm
