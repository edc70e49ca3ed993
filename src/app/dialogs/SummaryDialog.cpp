// The summary dialog: its read-only layout, filled from the texts of SummaryText.

#include "app/dialogs/SummaryDialog.h"

#include <algorithm>

#include "app/dialogs/DialogCommon.h"
#include "app/dialogs/SummaryText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vm {

namespace {

// A read-only memo of fixed height, with the vertical bar always shown and no horizontal bar, so
// long lines wrap at the width.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setFont(DialogFont(QStringLiteral("Arial"), 9));
    m->setFixedHeight(DesignPx(300));
    m->setMinimumWidth(DesignPx(700));
    return m;
}

// A value shown as a sunken panel on the button colour. It is selectable by mouse so a figure can
// be copied.
QLabel* NewValue(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(DialogFont(QStringLiteral("Arial"), 9));
    l->setBackgroundRole(QPalette::Button);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(DesignPx(330));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel* NewName(const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setFont(DialogFont(QStringLiteral("Tahoma"), 8));
    return l;
}

// Replaces the memo's text with the lines joined by newlines; an empty vector empties it.
void SetLines(QPlainTextEdit* memo, const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& s : lines)
        list << QString::fromStdString(s);
    memo->setPlainText(list.join(QLatin1Char('\n')));
}

} // namespace

// The user's decimal separator is read once here from the system locale and used for every
// ShowSummary.
TfrmSummary::TfrmSummary(QWidget* owner) : QDialog(owner, FixedDialogFlags()), FFormat(UserNumberFormat())
{
    setObjectName(QStringLiteral("frmSummary"));
    setWindowTitle(QStringLiteral("Compuation result"));

    memErrorAngle = NewMemo(this, "memErrorAngle");
    memCorrAngle = NewMemo(this, "memCorrAngle");
    lblMeanLat = NewValue(this, "lblMeanLat");
    lblMeanElev = NewValue(this, "lblMeanElev");
    lblSumObsDist = NewValue(this, "lblSumObsDist");
    lblSumGridDist = NewValue(this, "lblSumGridDist");
    lblErrNorth = NewValue(this, "lblErrNorth");
    lblErrEast = NewValue(this, "lblErrEast");
    lblMisclosure = NewValue(this, "lblMisclosure");
    // Room for the longest text it shows, the misclosure that was not computed.
    lblMisclosure->setMinimumWidth(
        std::max(lblMisclosure->minimumWidth(),
                 lblMisclosure->fontMetrics().horizontalAdvance(QString::fromLatin1(kLinearClosureNotComputed)) +
                     2 * lblMisclosure->frameWidth() + 2 * lblMisclosure->margin() + DesignPx(8)));
    lblClosRatio = NewValue(this, "lblClosRatio");

    auto* grid = new QGridLayout;
    grid->addWidget(memErrorAngle, 0, 0, 1, 2);
    grid->addWidget(memCorrAngle, 0, 2, 1, 2);
    // Each row puts a name and value in columns 0 and 1 and another pair in columns 2 and 3. Row 0
    // holds the two memos, two columns each, so these rows start at 1.
    const struct {
        const char* left;
        QLabel* leftValue;
        const char* right;
        QLabel* rightValue;
    } rows[] = {
        {"Mean Latitude : ", lblMeanLat, " Mean Elevation : ", lblMeanElev},
        {"Sum of Observed distance :", lblSumObsDist, " Sum of Grid Distance : ", lblSumGridDist},
        {"Error in Northing :", lblErrNorth, " Error in Easting :", lblErrEast},
        {"Misclosure :", lblMisclosure, " Closing Ratio   :", lblClosRatio},
    };
    int r = 1;
    for (const auto& row : rows) {
        grid->addWidget(NewName(QString::fromLatin1(row.left), this), r, 0);
        grid->addWidget(row.leftValue, r, 1);
        QLabel* rightName = NewName(QString::fromLatin1(row.right), this);
        // Keeps the grid distance's caption so ShowSummary can hide it together with its value.
        if (row.rightValue == lblSumGridDist)
            lblSumGridDistName = rightName;
        grid->addWidget(rightName, r, 2);
        grid->addWidget(row.rightValue, r, 3);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(DesignPx(200));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addStretch(1);

    // Hidden until SetOutOfDateNote gets a text; it sits above the grid.
    lblOutOfDate = new QLabel(this);
    lblOutOfDate->setObjectName(QStringLiteral("lblOutOfDate"));
    lblOutOfDate->setWordWrap(true);
    lblOutOfDate->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; color: #5a3c00; border: 1px solid "
                                               "#d9a400; padding: 4px 8px; font-weight: bold; }"));
    lblOutOfDate->hide();

    auto* main = new QVBoxLayout(this);
    main->addWidget(lblOutOfDate);
    main->addLayout(grid);
    main->addLayout(buttons);
    // The fixed-size constraint makes the dialog shrink or grow to its hint when the note or the
    // grid distance pair is shown or hidden.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

// An empty note hides the label, so the same call clears it.
void TfrmSummary::SetOutOfDateNote(const QString& note)
{
    lblOutOfDate->setText(note);
    lblOutOfDate->setVisible(!note.isEmpty());
}

// Fills the summary before the modal loop. Returns true only when OK accepted, since Escape and
// the title bar reject.
bool TfrmSummary::Execute(const TVornakelMaxInfoHeaderPackedEx& header, const TSummaryResult& summary)
{
    FInfoHeader = header;
    ShowSummary(summary);
    return exec() == QDialog::Accepted;
}

void TfrmSummary::ShowSummary(const TSummaryResult& summary)
{
    // All texts, separators included, come from MakeSummaryTexts with FFormat. This method only
    // moves them into the controls, so it can be called again to refresh.
    const TSummaryTexts t = MakeSummaryTexts(summary, FFormat);
    lblMeanLat->setText(QString::fromStdString(t.MeanLat));
    lblMeanElev->setText(QString::fromStdString(t.MeanElev));
    SetLines(memErrorAngle, t.ErrorLines);
    SetLines(memCorrAngle, t.CorrLines);
    lblSumObsDist->setText(QString::fromStdString(t.SumObsDist));
    lblSumGridDist->setText(QString::fromStdString(t.SumGridDist));
    // Off the UTM grid no grid distance was computed.
    lblSumGridDist->setVisible(!t.SumGridDist.empty());
    lblSumGridDistName->setVisible(!t.SumGridDist.empty());
    lblErrNorth->setText(QString::fromStdString(t.ErrNorth));
    lblErrEast->setText(QString::fromStdString(t.ErrEast));
    lblMisclosure->setText(QString::fromStdString(t.Misclosure));
    lblClosRatio->setText(QString::fromStdString(t.ClosRatio));
}

} // namespace vm
