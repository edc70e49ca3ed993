#pragma once
// The computation-log box: a small modal window with the log in a read-only text box.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace vm {

class TCalcMemoForm : public QDialog {
    Q_OBJECT
  public:
    explicit TCalcMemoForm(QWidget* parent);
};

class TCalcMemoBox : public QObject {
    Q_OBJECT
  public:
    explicit TCalcMemoBox(QWidget* owner);
    ~TCalcMemoBox() override;

    /// Shows `messages` (one line each, from an empty box) modally; true when closed with OK.
    bool Execute(const QStringList& messages);

    TCalcMemoForm* Form() const { return FMemoBox; }
    QPlainTextEdit* Memo() const { return FMemo; }
    QPushButton* OKButton() const { return FOKButton; }

  private:
    void DoOKButtonClick();

    TCalcMemoForm* FMemoBox; // owned (deleted in the destructor)
    QPushButton* FOKButton;  // child of the form
    QPlainTextEdit* FMemo;   // child of the form
};

} // namespace vm
