// The project information dialog: its layout and the in-place editing of the header and the
// need-save flag, restored on Cancel.

#include "app/dialogs/ProjInfoDialog.h"

#include "app/dialogs/DialogCommon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <string>

namespace vm {

namespace {

using H = TVornakelMaxInfoHeaderPackedEx;

// These are field background colours. SetFieldColour also mixes each one with the window colour
// for the disabled state.
const QColor kBlue(166, 202, 240);
const QColor kYellow(243, 243, 173);
const QColor kGreen(192, 220, 192);
const QColor kPink(255, 230, 230);

/// Drops UTF-16 units up to U+0020 (blanks and control characters) at both ends.
std::u16string_view TrimUnits(std::u16string_view s)
{
    // Compares UTF-16 units, so surrogate halves (0xD800 and up) are never dropped: u"  ab\t"
    // becomes u"ab", and an all-blank text becomes empty.
    while (!s.empty() && s.front() <= u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ')
        s.remove_suffix(1);
    return s;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, QColor colour)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    SetFieldColour(e, colour);
    return e;
}

// The buddy ties the caption to its edit; these captions carry no '&' mnemonic.
QLabel* NewLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TfrmProjInfo::TfrmProjInfo(QWidget* owner) : QDialog(owner, FixedDialogFlags())
{
    setObjectName(QStringLiteral("frmProjInfo"));
    setWindowTitle(QStringLiteral("Project Information"));
    setFont(DialogFont(QStringLiteral("Tahoma"), 9));

    auto* group = new QGroupBox(QStringLiteral("Project Information"), this);
    txtProjInfo = NewEdit(group, "txtProjInfo", kGreen);
    txtOrganization = NewEdit(group, "txtOrganization", kBlue);
    txtLocation = NewEdit(group, "txtLocation", kYellow);
    txtTraverseNo = NewEdit(group, "txtTraverseNo", kPink);
    txtLoopNo = NewEdit(group, "txtLoopNo", kBlue);
    txtDate = NewEdit(group, "txtDate", kGreen);
    txtStartSta = NewEdit(group, "txtStartSta", kYellow);
    txtStopSta = NewEdit(group, "txtStopSta", kPink);
    // txtProjInfo spans columns 1 to 3 like every full row, so this minimum sets the width of the
    // whole grid, which the stretchable columns 1 and 3 share.
    txtProjInfo->setMinimumWidth(DesignPx(1150));

    // Label column, then the edits; loop number and date share one line.
    auto* grid = new QGridLayout(group);
    int row = 0;
    // Captures row by reference: the full rows take indices 0 to 3, the shared loop/date row takes
    // 4, and the station rows take 5 and 6.
    const auto addRow = [&](const QString& caption, QLineEdit* edit) {
        grid->addWidget(NewLabel(caption, edit, group), row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    addRow(QStringLiteral("Project Name : "), txtProjInfo);
    addRow(QStringLiteral("Company/Organization :"), txtOrganization);
    addRow(QStringLiteral("Location  : "), txtLocation);
    addRow(QStringLiteral("Traverse description :"), txtTraverseNo);
    grid->addWidget(NewLabel(QStringLiteral("Loop No :"), txtLoopNo, group), row, 0);
    grid->addWidget(txtLoopNo, row, 1);
    grid->addWidget(NewLabel(QStringLiteral("Surveyed date :"), txtDate, group), row, 2);
    grid->addWidget(txtDate, row, 3);
    ++row;
    addRow(QStringLiteral("From Station : "), txtStartSta);
    addRow(QStringLiteral("To Station  :"), txtStopSta);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* angleGroup = new QGroupBox(QStringLiteral("Angle settings for computation result."), this);
    chkSignSep = new QCheckBox(QStringLiteral("use minus sign - to separate degree and minute. Example 130-12'12.21\""),
                               angleGroup);
    chkSignSep->setObjectName(QStringLiteral("chkSignSep"));
    auto* angleBox = new QVBoxLayout(angleGroup);
    angleBox->addWidget(chkSignSep);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    for (QPushButton* b : {cmdOK, cmdCancel})
        b->setMinimumWidth(DesignPx(200));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addWidget(angleGroup);
    main->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Every edit and the checkbox mark the caller's flag dirty. The setText calls of SetData
    // during Execute also emit textChanged when a text differs.
    for (const TFieldEdit& fe : Edits())
        connect(fe.edit, &QLineEdit::textChanged, this, &TfrmProjInfo::TextChanged);
    connect(chkSignSep, &QCheckBox::toggled, this, &TfrmProjInfo::TextChanged);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmProjInfo::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmProjInfo::cmdCancelClick);
}

// The one table of field/edit pairs that SetData, GetData, the signal connections and setVisible
// walk. A new field needs its entry here and the array size raised.
std::array<TfrmProjInfo::TFieldEdit, 8> TfrmProjInfo::Edits() const
{
    return {{{H::szProjectName, txtProjInfo},
             {H::szOrganization, txtOrganization},
             {H::szLocation, txtLocation},
             {H::szTraverseNo, txtTraverseNo},
             {H::szLoopNo, txtLoopNo},
             {H::szTraverseDate, txtDate},
             {H::szStartStation, txtStartSta},
             {H::szStopStation, txtStopSta}}};
}

// The pointers and the copies are taken before SetData, so filling the edits already reaches the
// caller's flag and Cancel has the values to restore. Clearing the pointers after exec stops later
// signals from writing through references that may no longer live.
bool TfrmProjInfo::Execute(TVornakelMaxInfoHeaderPackedEx& header, bool& needSave)
{
    FpNeedSave = &needSave;
    FOldNeedSave = needSave;
    FpInfoHeader = &header;
    FOldInfoHeader = header;
    SetData(header);
    txtProjInfo->setFocus(Qt::OtherFocusReason);
    const bool ok = exec() == QDialog::Accepted;
    FpNeedSave = nullptr;
    FpInfoHeader = nullptr;
    return ok;
}

void TfrmProjInfo::SetData(const TVornakelMaxInfoHeaderPackedEx& header)
{
    for (const TFieldEdit& fe : Edits())
        fe.edit->setText(QString::fromStdU16String(header.Get(fe.field)));
    chkSignSep->setChecked(header.FDisplayMinusAngleSep());
}

void TfrmProjInfo::GetData(TVornakelMaxInfoHeaderPackedEx& header) const
{
    for (const TFieldEdit& fe : Edits()) {
        // The std::u16string holds the text while Set reads the trimmed view into the header.
        const std::u16string text = fe.edit->text().toStdU16String();
        header.Set(fe.field, TrimUnits(text));
    }
    header.SetFDisplayMinusAngleSep(chkSignSep->isChecked());
}

// Does nothing outside Execute, when FpNeedSave is null.
void TfrmProjInfo::TextChanged()
{
    if (FpNeedSave)
        *FpNeedSave = true;
}

// OK only copies the controls into the header; the edits have already set the flag.
void TfrmProjInfo::cmdOKClick()
{
    if (FpInfoHeader)
        GetData(*FpInfoHeader);
    accept();
}

// Restores the header and the flag from the copies Execute took. It then calls the base reject
// directly, because calling the override would come straight back here.
void TfrmProjInfo::cmdCancelClick()
{
    if (FpInfoHeader)
        *FpInfoHeader = FOldInfoHeader;
    if (FpNeedSave)
        *FpNeedSave = FOldNeedSave;
    QDialog::reject();
}

// Escape and the title bar's close button end up here, so they restore exactly as Cancel does.
void TfrmProjInfo::reject()
{
    cmdCancelClick();
}

void TfrmProjInfo::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible)
        return;
    // Every opening starts in the project name (Execute put the focus there) with the caret
    // after its text and nothing selected, also after showing selected the focused field's
    // text: keys typed at once never land in the field used last, nor replace a text.
    for (const TFieldEdit& fe : Edits())
        fe.edit->deselect();
    txtProjInfo->end(false);
}

// Centres the dialog only on shows the application asks for, not on spontaneous ones from the
// window system.
void TfrmProjInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace vm
