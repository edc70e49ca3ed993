#pragma once
// Running modal dialogs in tests, and a look at them: grabs to PNG and checks that no caption
// is cut off.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vm::test {

/// Runs `run` (which shows `dialog` modally) and, once the dialog is up, `action`; a dialog that
/// is still open afterwards is closed with reject() so a test never hangs.
inline void WhileModal(QDialog& dialog, const std::function<void()>& action, const std::function<void()>& run)
{
    QTimer::singleShot(0, &dialog, [&] {
        action();
        if (dialog.isVisible())
            dialog.reject();
    });
    run();
}

/// How a dialog can be closed without OK.
enum class TCloseBy { CancelButton, TitleBar, EscapeKey };

inline const char* CloseName(TCloseBy c)
{
    switch (c) {
    case TCloseBy::CancelButton:
        return "CancelButton";
    case TCloseBy::TitleBar:
        return "TitleBar";
    default:
        return "EscapeKey";
    }
}

/// Folder for screenshots of the dialogs (under the system's temporary folder).
inline QString ShotDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("vm-dialogs"));
    QDir().mkpath(dir);
    return dir;
}

constexpr int kButtonPaddingPx = 8; ///< room left and right of a push button's text, in all

/// Every visible label and button of `w` is at least as wide as its text needs.
inline void ExpectNoClippedCaptions(const QWidget& w)
{
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const int need = l->fontMetrics().horizontalAdvance(l->text());
        EXPECT_GE(l->contentsRect().width(), need) << "label " << l->text().toStdString();
    }
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (!b->isVisible())
            continue;
        if (qobject_cast<const QPushButton*>(b)) {
            // A push button may be narrower than the style's preferred width, not than its text.
            const QFontMetrics fm = b->fontMetrics();
            EXPECT_GE(b->width(), fm.horizontalAdvance(b->text()) + kButtonPaddingPx) << b->text().toStdString();
            EXPECT_GE(b->height(), fm.height()) << b->text().toStdString();
        } else {
            EXPECT_GE(b->width(), b->sizeHint().width()) << "button " << b->text().toStdString();
        }
    }
}

} // namespace vm::test
