#pragma once
// The project information dialog: the eight texts that head every report and the choice of the
// minus-sign angle display. It edits the caller's header and need-save flag in place while it is
// open: OK writes the header; Cancel, Escape and the title bar restore both as they were.
//
//     dlg.Execute(projInfoHeader, needSave);

#include "model/Records.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vm {

class TfrmProjInfo : public QDialog {
    Q_OBJECT
  public:
    using Field = TVornakelMaxInfoHeaderPackedEx::Field;

    explicit TfrmProjInfo(QWidget* owner);

    /// Shows `header` in the controls and the dialog modally. While it is open every change of
    /// a text sets `needSave` (also the changes made by filling the edits). Returns true for OK.
    bool Execute(TVornakelMaxInfoHeaderPackedEx& header, bool& needSave);

    /// Record into controls.
    void SetData(const TVornakelMaxInfoHeaderPackedEx& header);
    /// Controls into record: each text without leading and trailing blanks and control
    /// characters, cut to its field's capacity in UTF-16 units (before a surrogate pair rather
    /// than through it). The reserved text is left as it is.
    void GetData(TVornakelMaxInfoHeaderPackedEx& header) const;

    QLineEdit* txtProjInfo = nullptr;
    QLineEdit* txtOrganization = nullptr;
    QLineEdit* txtLocation = nullptr;
    QLineEdit* txtTraverseNo = nullptr;
    QLineEdit* txtLoopNo = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtStartSta = nullptr;
    QLineEdit* txtStopSta = nullptr;
    QCheckBox* chkSignSep = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void setVisible(bool visible) override;

  public slots:
    void reject() override; // Escape and the title bar: Cancel

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct TFieldEdit {
        Field field;
        QLineEdit* edit;
    };
    std::array<TFieldEdit, 8> Edits() const;

    void cmdOKClick();
    void cmdCancelClick();
    void TextChanged();

    bool* FpNeedSave = nullptr;
    bool FOldNeedSave = false;
    TVornakelMaxInfoHeaderPackedEx* FpInfoHeader = nullptr;
    TVornakelMaxInfoHeaderPackedEx FOldInfoHeader;
};

} // namespace vm
