#include "UserPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vm {

namespace {
IUserPrompts* gPrompts = nullptr;
} // namespace

IUserPrompts& Prompts()
{
    static QtUserPrompts real;
    return gPrompts ? *gPrompts : real;
}

void SetPrompts(IUserPrompts* prompts)
{
    gPrompts = prompts;
}

TPromptResult QtUserPrompts::Message(QWidget* parent, const QString& caption, const QString& text, TPromptIcon icon,
                                     TPromptButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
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
    case TPromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TPromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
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
                                    QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filters, selectedFilter);
}

} // namespace vm
