#pragma once
// The summary dialog ("Compuation result", spelled as the program always has): angular errors
// and corrections per section, mean latitude and elevation of a UTM computation, distance sums,
// errors, misclosure and closing ratio of the last computation. Read-only.
//
//     dlg.Execute(projInfoHeader, summary);

#include "base/NumberFormat.h"
#include "model/Computation.h"
#include "model/Records.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vm {

class TfrmSummary : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSummary(QWidget* owner);

    /// Keeps `header`, shows `summary` and runs the dialog modally. The result carries nothing.
    bool Execute(const TVornakelMaxInfoHeaderPackedEx& header, const TSummaryResult& summary);
    /// Fills the value fields and the two memos, replacing what they showed.
    void ShowSummary(const TSummaryResult& summary);

    /// A note above the values saying they no longer belong to the project on screen; hidden
    /// when empty.
    void SetOutOfDateNote(const QString& note);

    /// The number format of the values; the user's locale by default.
    void SetNumberFormat(const TNumberFormat& fmt) { FFormat = fmt; }

    TVornakelMaxInfoHeaderPackedEx FInfoHeader;

    QPlainTextEdit* memErrorAngle = nullptr;
    QPlainTextEdit* memCorrAngle = nullptr;
    QLabel* lblMeanLat = nullptr;
    QLabel* lblMeanElev = nullptr;
    QLabel* lblSumObsDist = nullptr;
    QLabel* lblSumGridDist = nullptr;
    QLabel* lblSumGridDistName = nullptr;
    QLabel* lblErrNorth = nullptr;
    QLabel* lblErrEast = nullptr;
    QLabel* lblMisclosure = nullptr;
    QLabel* lblClosRatio = nullptr;
    QPushButton* cmdOK = nullptr;
    QLabel* lblOutOfDate = nullptr;

  private:
    TNumberFormat FFormat;
};

} // namespace vm
