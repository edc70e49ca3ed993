#pragma once
// The UTM settings dialog: whether the traverse is computed on the UTM grid, how distances are
// scaled, and the datum and ellipsoid of the reduction. It edits copies of the project's datum
// and UTM records; the main window hands them over and takes them back:
//
//     dlg.FDatum = datum;  dlg.SetData(utm);  dlg.exec();
//     if (TakeUtmSettings(dlg, datum, utm)) needSave = true;
//
// Every way of closing other than OK (Cancel, Escape, the title bar) hands nothing back. OK and
// Apply check every field before they change anything, so a bad number never leaves the records
// half updated.

#include "base/NumberFormat.h"
#include "model/Records.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vm {

class TfrmUTM : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDatumCount = 3;

    explicit TfrmUTM(QWidget* owner);

    /// The dialog's copy of the datum record; the main window writes it before showing the
    /// dialog and reads it back when FUpdate is set afterwards.
    TDatumInfo FDatum;
    /// Set by OK; cleared when the dialog is shown and by every other way of closing it.
    bool FUpdate = false;

    /// FDatum := datum; the controls will show its datum index.
    void SetInfo(const TDatumInfo& datum);
    /// Keeps `utm` and shows it, with the datum of the last SetInfo, in the controls.
    void SetData(const TUTMProjectionPacked& utm);
    /// The UTM record of the last SetData, or as OK read and checked it from the controls.
    const TUTMProjectionPacked& GetData() const { return FUTMProj; }

    /// The number format the edits show and read; the user's locale by default.
    void SetNumberFormat(const TNumberFormat& fmt) { FFormat = fmt; }

    QComboBox* cmbDatum = nullptr;
    QComboBox* cmbEllipsoid = nullptr;
    QLineEdit* txtSemi = nullptr;
    QLineEdit* txtFlat = nullptr;
    QCheckBox* chkUTM = nullptr;
    QRadioButton* radMeanElev = nullptr;
    QLineEdit* txtMeanElev = nullptr;
    QRadioButton* radConstant = nullptr;
    QLineEdit* txtConstant = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

  public slots:
    void reject() override; // Escape and the title bar: Cancel

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    /// The edits' values, checked; nullopt after telling the user which field is wrong.
    struct TDatumFields {
        int Index;
        double Semi, Flat;
    };
    std::optional<TDatumFields> CheckDatumFields();
    /// The UTM record as the fields give it; a mean elevation must lie below `elevationLimit`
    /// metres (the chosen ellipsoid's semi-minor axis). Nullopt after telling the user which
    /// field is wrong.
    std::optional<TUTMProjectionPacked> ReadUtmFields(double elevationLimit);
    bool Refuse(const QString& text);

    void FormCreate();
    void FormActivate();
    void ShowTableRow(int index);
    void EnableScaleControls(bool on);
    bool Apply(); // false when a field was refused; nothing changed then

    void cmbDatumChange(int index);
    void chkUTMClick(bool checked);
    void cmdOKClick();
    void cmdApplyClick();
    void cmdCancelClick();
    void SomethingChanged();

    TUTMProjectionPacked FUTMProj;
    std::array<QString, kDatumCount> FDatumNames;
    std::array<QString, kDatumCount> FEllipsoidNames;
    std::array<double, kDatumCount> FEllipsoidSemis{};
    std::array<double, kDatumCount> FEllipsoidFlats{};
    int FIndex = 0;
    TNumberFormat FFormat;
};

/// After the dialog closed: when it was confirmed (FUpdate), copies its datum record and UTM
/// settings into `datum` and `utm`. Returns true when either record changed, so the caller
/// marks the project as changed; false when nothing was handed back or nothing differs.
[[nodiscard]] bool TakeUtmSettings(TfrmUTM& dialog, TDatumInfo& datum, TUTMProjectionPacked& utm);

} // namespace vm
