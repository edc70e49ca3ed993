#pragma once
// The page setup dialog: margins, units, orientation, header and footer titles with their
// margins, alignments and fonts, and the page number's placement, alignment, format and font.
// It writes into report options lent by its caller, and remembers its control values in the
// per-user file ".xml" (section TApplication / PrintPreviewForm / PageSetupForm): restored when
// the dialog is made, stored when it is destroyed, after Cancel as well as after OK. Execute
// stores them as soon as the dialog closes, so that a failure can be told to the user then.

#include "report/DrawOptions.h"

#include <QDialog>
#include <QFont>
#include <QHash>

#include <memory>

class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QFrame;

namespace vm {

class TXmlPropStorage;

class TPageSetupForm : public QDialog {
    Q_OBJECT
  public:
    /// `userFolder` holds the storage file ".xml". The stored values are restored here.
    TPageSetupForm(QWidget* owner, const QString& userFolder);
    ~TPageSetupForm() override;

    static QString StorageFile(const QString& userFolder);

    TDrawOptions* PageOpt = nullptr; ///< borrowed; written by OK and GetDefaults
    QPrinter* Printer = nullptr;     ///< borrowed; the printer of "Printer setup..." (program's when null)

    /// Shows the dialog modally; QDialog::Accepted after OK. OK stores the control values and
    /// shows why when the file was not written (one that is not ours is left alone); Cancel
    /// stores nothing and gives the printer back its settings from before the dialog.
    int Execute();
    /// OK: the control values go into PageOpt, then the dialog closes.
    void accept() override;
    /// Selects the orientation button for `orientation` (poPortrait or poLandscape).
    void ShowOrientation(int orientation);
    /// Copies the restored control values into PageOpt without showing anything.
    void GetDefaults() { Form_To_Data(); }

    // Controls, named as designed.
    QRadioButton *InchBut, *CentBut, *PortBut, *LandBut;
    QLineEdit *LeftEdit, *RightEdit, *TopEdit, *BotEdit;
    QRadioButton *PageBotBut, *PageTopBut, *PageNoneBut, *PageLeftBut, *PageRightBut, *PageCenterBut;
    QLineEdit* PageNumEdit;
    QPushButton* PageNumFontBut;
    QLineEdit *HeaderEdit, *HdrMarginEdit;
    QRadioButton *HdrLeftBut, *HdrRightBut, *HdrCenterBut;
    QPushButton* HdrFontBut;
    QLineEdit *FooterEdit, *FtrMarginEdit;
    QRadioButton *FtrLeftBut, *FtrRightBut, *FtrCenterBut;
    QPushButton* FtrFontBut;
    QPushButton *PrinterSetupBut, *OKBut, *CancelBut;
    QWidget *Panel1, *Panel2;
    QGroupBox *PageMarginGroup, *PageOrientGroup, *HeaderGroup, *FooterGroup;
    QFrame *PortShape, *LandShape;

    /// The fonts of the three font dialogs.
    QFont HeaderFontDialog, FooterFontDialog, PageNumFontDialog;

    /// The tag of the last selected radio button among `container`'s direct children, or -1.
    static int ChkBoxToEnum(const QWidget* container);
    /// The dialog's font becomes `font`; the button reads "<family> <points> pt".
    static void FontToBut(const QFont& font, QPushButton* button, QFont& dialogFont);

  private:
    void Form_To_Data();
    void DoFontDlg(QPushButton* button, QFont& dialogFont);
    void PortButClick();
    void Restore();
    void Store();
    /// Rewrites the shown distances in the unit just chosen.
    void ConvertShownDistances(bool toInches);
    QList<QLineEdit*> DistanceEdits() const;

    /// Per distance edit: the text last written by a unit switch and the centimetres behind it,
    /// so that switching back and forth gives the typed value back exactly.
    struct TShownDistance {
        QString text;
        double cm = 0;
    };
    QHash<const QLineEdit*, TShownDistance> FShown;

    std::unique_ptr<TXmlPropStorage> FStorage;
};

} // namespace vm
