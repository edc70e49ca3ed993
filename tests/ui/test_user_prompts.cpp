#include "ui/UserPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace vm {
namespace {

/// Return pressed on the real box: which answer it gives.
TPromptResult ReturnOn(TPromptButtons buttons)
{
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QtUserPrompts prompts;
    return prompts.Message(nullptr, QStringLiteral("Vornakel Max"), QStringLiteral("Replace it?"), TPromptIcon::Warning,
                           buttons);
}

// A question whose Yes overwrites a file must not be answered Yes by a stray Return.
TEST(QtUserPrompts, ReturnKeepsTheFileWhereYesWouldDestroyIt)
{
    EXPECT_EQ(ReturnOn(TPromptButtons::YesCancelDefaultCancel), TPromptResult::Cancel);
    EXPECT_EQ(ReturnOn(TPromptButtons::YesCancel), TPromptResult::Yes);
}

} // namespace
} // namespace vm
