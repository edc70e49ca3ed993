// The computation-log box: its window, laid out at 96 dpi and scaled, and the modal showing.

#include "app/CalcMemo.h"

#include "ui/ScaleDpi.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vm {

TCalcMemoForm::TCalcMemoForm(QWidget* parent) : QDialog(parent) {}

TCalcMemoBox::TCalcMemoBox(QWidget* owner) : QObject(owner)
{
    // Designed at 96 dpi in pixels; Qt's logical pixels are already that.
    FMemoBox = new TCalcMemoForm(owner);
    FMemoBox->setWindowTitle("Computation information");
    FMemoBox->resize(380, 400);
    FMemoBox->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = FMemoBox->font();
    bold.setBold(true);
    FMemoBox->setFont(bold);

    FMemo = new QPlainTextEdit(FMemoBox);
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth); // no horizontal scroll bar
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont memoFont("Tahoma", 9);
    memoFont.setStyleHint(QFont::SansSerif);
    memoFont.setWeight(QFont::Normal); // set, or the window's bold is inherited
    FMemo->setFont(memoFont);

    FOKButton = new QPushButton("OK", FMemoBox);
    FOKButton->setFixedSize(65, 25);
    QFont buttonFont = bold;
    buttonFont.setPointSize(9);
    FOKButton->setFont(buttonFont);
    FOKButton->setDefault(true);
    connect(FOKButton, &QPushButton::clicked, this, &TCalcMemoBox::DoOKButtonClick);

    // The text takes whatever size the window is given; the button stays centred below it.
    auto* layout = new QVBoxLayout(FMemoBox);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->setSpacing(10);
    layout->addWidget(FMemo, 1);
    layout->addWidget(FOKButton, 0, Qt::AlignHCenter);
    ScaleDPI(FMemoBox, kBaseDpi);
}

TCalcMemoBox::~TCalcMemoBox()
{
    disconnect(FOKButton, nullptr, this, nullptr);
    delete FMemoBox; // takes the text box and the button with it
}

bool TCalcMemoBox::Execute(const QStringList& messages)
{
    FMemo->clear();
    FMemo->setPlainText(messages.join('\n'));
    FMemo->moveCursor(QTextCursor::Start);
    if (FMemoBox->parentWidget()) {
        const QRect owner = FMemoBox->parentWidget()->window()->geometry();
        FMemoBox->move(owner.center() - QPoint(FMemoBox->width() / 2, FMemoBox->height() / 2));
    }
    return FMemoBox->exec() == QDialog::Accepted;
}

void TCalcMemoBox::DoOKButtonClick()
{
    FMemoBox->accept();
}

} // namespace vm
