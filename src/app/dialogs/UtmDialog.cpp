// The UTM settings dialog. The datum table comes from the model (kDatumTable); row 2, the
// user's ellipsoid, lives in the dialog for the rest of the run. Numbers are shown in their
// shortest exact form and read with the model's one number reader, so showing and reading a
// value never changes it.

#include "app/dialogs/UtmDialog.h"

#include "app/dialogs/DialogCommon.h"
#include "model/Datums.h"
#include "model/UtmReduction.h"
#include "ui/UserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vm {

namespace {

// Background colours of the edit fields, applied once in the constructor through SetFieldColour;
// no code reads them back.
const QColor kBlue(166, 202, 240);
const QColor kYellow(243, 243, 173);
const QColor kGreen(192, 220, 192);
const QColor kPink(255, 230, 230);

// The window title and also the caption of every refusal box that Refuse shows. The field names
// below are spliced into those refusals, so each message names the field the way its label does.
const QString kCaption = QStringLiteral("UTM settings...");
const QString kSemiName = QStringLiteral("Semi major axis (a)");
const QString kFlatName = QStringLiteral("Flattening (1/f)");
const QString kMeanElevName = QStringLiteral("Mean Elevation (MSL.)");
const QString kConstantName = QStringLiteral("Constant scale factor");

// True for 0 to kDatumCount - 1 only. A combo with nothing selected gives -1 and fails, and so
// does a datum index read from a file that lies outside the table.
bool ValidIndex(int index)
{
    return index >= 0 && index < TfrmUTM::kDatumCount;
}

QLabel* FieldLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

// Trims the text before quoting it, so the field "  12a " is shown as "12a" in the refusal.
QString Quoted(const QString& text)
{
    return QStringLiteral("\"%1\"").arg(text.trimmed());
}

} // namespace

TfrmUTM::TfrmUTM(QWidget* owner) : QDialog(owner, FixedDialogFlags()), FFormat(UserNumberFormat())
{
    setObjectName(QStringLiteral("frmUTM"));
    setWindowTitle(kCaption);
    setFont(DialogFont(QStringLiteral("Tahoma"), 9));

    auto* GroupBox2 = new QGroupBox(QStringLiteral("Datum"), this);
    cmbDatum = new QComboBox(GroupBox2);
    cmbEllipsoid = new QComboBox(GroupBox2);
    auto* datumGrid = new QGridLayout(GroupBox2);
    datumGrid->addWidget(FieldLabel(QStringLiteral("Datum Name : "), cmbDatum, GroupBox2), 0, 0);
    datumGrid->addWidget(cmbDatum, 0, 1);
    datumGrid->addWidget(FieldLabel(QStringLiteral("Ellipsoid : "), cmbEllipsoid, GroupBox2), 1, 0);
    datumGrid->addWidget(cmbEllipsoid, 1, 1);
    datumGrid->setColumnStretch(1, 1);

    auto* GroupBox3 = new QGroupBox(QStringLiteral("Ellipsoid"), this);
    txtSemi = new QLineEdit(GroupBox3);
    txtFlat = new QLineEdit(GroupBox3);
    auto* ellGrid = new QGridLayout(GroupBox3);
    ellGrid->addWidget(FieldLabel(QStringLiteral("Semi major axis (a) : "), txtSemi, GroupBox3), 0, 0);
    ellGrid->addWidget(txtSemi, 0, 1);
    ellGrid->addWidget(FieldLabel(QStringLiteral("Flattening (1/f) : "), txtFlat, GroupBox3), 1, 0);
    ellGrid->addWidget(txtFlat, 1, 1);

    chkUTM = new QCheckBox(QStringLiteral("Compute traverse on UTM (Universal Transverse Mercator) Grid."), this);
    chkUTM->setToolTip(QStringLiteral("ตั้งเป็นวงรอบยูทีเอ็ม"));

    auto* GroupBox1 = new QGroupBox(QStringLiteral("Scale Factor"), this);
    radMeanElev = new QRadioButton(QStringLiteral("Compute from Mean Elevation (MSL.)"), GroupBox1);
    txtMeanElev = new QLineEdit(GroupBox1);
    radConstant = new QRadioButton(QStringLiteral("Use constant number :"), GroupBox1);
    txtConstant = new QLineEdit(GroupBox1);
    // Both radios sit in GroupBox1 and are auto-exclusive, so checking one here means one of the
    // two is always checked.
    radMeanElev->setChecked(true);
    auto* scaleGrid = new QGridLayout(GroupBox1);
    scaleGrid->addWidget(radMeanElev, 0, 0);
    scaleGrid->addWidget(txtMeanElev, 0, 1);
    scaleGrid->addWidget(radConstant, 1, 0);
    scaleGrid->addWidget(txtConstant, 1, 1);
    scaleGrid->setColumnStretch(1, 1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // As the default button, OK is pressed by Enter in any edit, which runs the same checks as a
    // click.
    cmdOK->setDefault(true);

    const int fieldWidth = DesignPx(420);
    for (QWidget* w : {static_cast<QWidget*>(cmbDatum), static_cast<QWidget*>(cmbEllipsoid)})
        w->setMinimumWidth(DesignPx(540));
    for (QLineEdit* e : {txtSemi, txtFlat, txtMeanElev, txtConstant})
        e->setMinimumWidth(fieldWidth);
    for (QPushButton* b : {cmdOK, cmdApply, cmdCancel})
        b->setMinimumWidth(DesignPx(200));

    SetFieldColour(cmbDatum, kBlue);
    SetFieldColour(cmbEllipsoid, kYellow);
    SetFieldColour(txtSemi, kGreen);
    SetFieldColour(txtFlat, kPink);
    SetFieldColour(txtMeanElev, kBlue);
    SetFieldColour(txtConstant, kGreen);

    // Object names equal the member names, so each widget can be looked up by the name it has in
    // this class.
    const QList<std::pair<QWidget*, const char*>> names = {{GroupBox1, "GroupBox1"},
                                                           {GroupBox2, "GroupBox2"},
                                                           {GroupBox3, "GroupBox3"},
                                                           {cmbDatum, "cmbDatum"},
                                                           {cmbEllipsoid, "cmbEllipsoid"},
                                                           {txtSemi, "txtSemi"},
                                                           {txtFlat, "txtFlat"},
                                                           {chkUTM, "chkUTM"},
                                                           {radMeanElev, "radMeanElev"},
                                                           {txtMeanElev, "txtMeanElev"},
                                                           {radConstant, "radConstant"},
                                                           {txtConstant, "txtConstant"},
                                                           {cmdOK, "cmdOK"},
                                                           {cmdApply, "cmdApply"},
                                                           {cmdCancel, "cmdCancel"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QString::fromLatin1(name));

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox2, 1);
    top->addWidget(GroupBox3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(chkUTM);
    main->addWidget(GroupBox1);
    main->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Must run before SetData: SetData selects combo rows and reads the semi-axis and flattening
    // arrays that FormCreate fills.
    FormCreate();

    // activated fires only on a choice the user makes, not on setCurrentIndex. Loading a record in
    // SetData therefore never reaches cmbDatumChange or sets FUpdate.
    connect(cmbDatum, &QComboBox::activated, this, &TfrmUTM::cmbDatumChange);
    // clicked, not toggled, so the setChecked calls in SetData neither enable Apply nor switch the
    // scale controls a second time.
    connect(chkUTM, &QCheckBox::clicked, this, &TfrmUTM::chkUTMClick);
    for (QLineEdit* e : {txtMeanElev, txtConstant, txtSemi, txtFlat})
        connect(e, &QLineEdit::textChanged, this, &TfrmUTM::SomethingChanged);
    connect(radMeanElev, &QRadioButton::clicked, this, &TfrmUTM::SomethingChanged);
    connect(radConstant, &QRadioButton::clicked, this, &TfrmUTM::SomethingChanged);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmUTM::cmdOKClick);
    connect(cmdApply, &QPushButton::clicked, this, &TfrmUTM::cmdApplyClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmUTM::cmdCancelClick);
}

// Copies kDatumTable into this dialog's arrays, which hold kDatumCount entries, so the table must
// have no more rows than that. Row kUserDefinedDatum of the copy is later overwritten with the
// user's ellipsoid by SetData and Apply, and the model's table stays untouched.
void TfrmUTM::FormCreate()
{
    for (std::size_t i = 0; i < kDatumTable.size(); ++i) {
        const TDatumEntry& row = kDatumTable[i];
        // The name is passed with its length, so it needs no terminating zero.
        FDatumNames[i] = QString::fromUtf8(row.DatumName.data(), static_cast<qsizetype>(row.DatumName.size()));
        FEllipsoidNames[i] =
            QString::fromUtf8(row.EllipsoidName.data(), static_cast<qsizetype>(row.EllipsoidName.size()));
        FEllipsoidSemis[i] = row.SemiMajor;
        FEllipsoidFlats[i] = row.InvFlat;
    }
    // The ellipsoid combo is display only. It follows cmbDatum through cmbDatumChange and SetData,
    // and CheckDatumFields reads its index. Apply starts disabled until something changes.
    cmdApply->setEnabled(false);
    cmbEllipsoid->setEnabled(false);
    cmbDatum->clear();
    cmbEllipsoid->clear();
    // Both combos get the same rows in the same order, so one index names a datum and its
    // ellipsoid.
    for (int i = 0; i < kDatumCount; ++i) {
        cmbDatum->addItem(FDatumNames[static_cast<std::size_t>(i)]);
        cmbEllipsoid->addItem(FEllipsoidNames[static_cast<std::size_t>(i)]);
    }
}

// FIndex is what SetData reads, so SetInfo must come first. FormActivate calls the two in that
// order.
void TfrmUTM::SetInfo(const TDatumInfo& datum)
{
    FDatum = datum;
    FIndex = datum.cDatumIndex();
}

// No range check: every caller passes an index that ValidIndex accepts.
void TfrmUTM::ShowTableRow(int index)
{
    const auto i = static_cast<std::size_t>(index);
    txtSemi->setText(NumberText(FEllipsoidSemis[i], FFormat));
    txtFlat->setText(NumberText(FEllipsoidFlats[i], FFormat));
}

void TfrmUTM::EnableScaleControls(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(txtMeanElev), static_cast<QWidget*>(txtConstant),
                       static_cast<QWidget*>(radMeanElev), static_cast<QWidget*>(radConstant)})
        w->setEnabled(on);
}

// Rows 0 and 1 show their table values and lock the ellipsoid edits. For the user row, the
// semi-axis and flattening stored in FDatum are loaded into row 2 and shown editable. For an index
// outside the table neither branch runs, and the edits keep whatever they showed before.
void TfrmUTM::SetData(const TUTMProjectionPacked& utm)
{
    FUTMProj = utm;
    // An index from a file outside the table selects nothing; OK then asks for a datum.
    const int shown = ValidIndex(FIndex) ? FIndex : -1;
    cmbDatum->setCurrentIndex(shown);
    cmbEllipsoid->setCurrentIndex(shown);
    if (FIndex == 0 || FIndex == 1) {
        txtSemi->setEnabled(false);
        txtFlat->setEnabled(false);
        ShowTableRow(FIndex);
    } else if (FIndex == kUserDefinedDatum) {
        txtSemi->setEnabled(true);
        txtFlat->setEnabled(true);
        FEllipsoidSemis[kUserDefinedDatum] = FDatum.dUserSemi();
        FEllipsoidFlats[kUserDefinedDatum] = FDatum.dUserFlat();
        ShowTableRow(kUserDefinedDatum);
    }
    chkUTM->setChecked(utm.ApplyUTM());
    EnableScaleControls(utm.ApplyUTM());
    if (!utm.ApplyUTM())
        radMeanElev->setChecked(true);
    // The method and its value come from the record even while UTM is off, so ticking UTM later
    // offers the stored choice. Only the chosen method's edit is filled; the other keeps its
    // earlier text.
    if (utm.UseMeanElev()) {
        radMeanElev->setChecked(true);
        txtMeanElev->setText(NumberText(utm.MeanElevation(), FFormat));
    } else {
        radConstant->setChecked(true);
        // A new project stores no factor (0), which OK would refuse: offer 1, what an empty
        // field reads as.
        const double k = utm.ConstantScaleFactor();
        txtConstant->setText(NumberText(k > 0 ? k : 1.0, FFormat));
    }
}

// Starts from the record of the last SetData, so every member these controls do not show keeps its
// value.
std::optional<TUTMProjectionPacked> TfrmUTM::ReadUtmFields(double elevationLimit)
{
    TUTMProjectionPacked utm = FUTMProj;
    const bool applied = chkUTM->isChecked();
    utm.SetApplyUTM(applied);
    // The scale-factor controls are disabled while UTM is off: they express no choice, so the
    // record keeps its method and values and nothing there is refused.
    if (!applied)
        return utm;
    const bool meanElev = radMeanElev->isChecked();
    utm.SetUseMeanElev(meanElev);
    QLineEdit* edit = meanElev ? txtMeanElev : txtConstant;
    const QString text = edit->text().trimmed();
    // An empty field reads as the neutral value: 0 m of elevation, or a factor of 1. For example,
    // "" with the constant chosen gives 1.0, while "abc" gives no value and is refused below.
    std::optional<double> v = text.isEmpty() ? std::optional<double>(meanElev ? 0.0 : 1.0) : ReadNumber(text, FFormat);
    if (!v) {
        Refuse(QStringLiteral("%1 is not a number: %2.").arg(meanElev ? kMeanElevName : kConstantName, Quoted(text)));
        return std::nullopt;
    }
    // A factor of 0 or below turns every distance into nothing or its opposite.
    if (!meanElev && *v <= 0) {
        Refuse(QStringLiteral("%1 must be greater than 0: %2.").arg(kConstantName, Quoted(text)));
        return std::nullopt;
    }
    // At or above the minor axis the elevation factor 1 - h/R is not positive somewhere on the
    // ellipsoid: grid distances would vanish or turn negative.
    if (meanElev && !(*v < elevationLimit)) {
        Refuse(QStringLiteral("%1 must be below %2 m, the semi-minor axis of the ellipsoid: %3.")
                   .arg(kMeanElevName, QString::fromStdString(FormatFixed(elevationLimit, 3, FFormat)), Quoted(text)));
        return std::nullopt;
    }
    // Only the chosen method's value is written. The other one stays as the record had it.
    if (meanElev)
        utm.SetMeanElevation(*v);
    else
        utm.SetConstantScaleFactor(*v);
    return utm;
}

// Shows an error box under the dialog's caption. The false it returns lets a caller return its
// result directly; the callers here ignore it.
bool TfrmUTM::Refuse(const QString& text)
{
    Prompts().Message(this, kCaption, text, TPromptIcon::Error, TPromptButtons::Ok);
    return false;
}

// For rows 0 and 1 the stored table values are returned without reading the edits; only the user
// row parses them. For example, a semi-axis of "6378137" with a flattening of "298.257223563"
// passes, while a flattening of "1" is refused.
std::optional<TfrmUTM::TDatumFields> TfrmUTM::CheckDatumFields()
{
    const int index = cmbEllipsoid->currentIndex();
    if (!ValidIndex(index)) {
        Refuse(QStringLiteral("Choose a datum."));
        return std::nullopt;
    }
    if (index != kUserDefinedDatum)
        return TDatumFields{index, FEllipsoidSemis[static_cast<std::size_t>(index)],
                            FEllipsoidFlats[static_cast<std::size_t>(index)]};
    const auto semi = ReadNumber(txtSemi->text(), FFormat);
    if (!semi || *semi <= 0) {
        Refuse(QStringLiteral("%1 must be a number greater than 0: %2.").arg(kSemiName, Quoted(txtSemi->text())));
        return std::nullopt;
    }
    // 1/f of 1 or less is no ellipsoid (the minor axis would vanish or turn negative).
    const auto flat = ReadNumber(txtFlat->text(), FFormat);
    if (!flat || *flat <= 1) {
        Refuse(QStringLiteral("%1 must be a number greater than 1: %2.").arg(kFlatName, Quoted(txtFlat->text())));
        return std::nullopt;
    }
    return TDatumFields{index, *semi, *flat};
}

// Writes FDatum only after every field passed. The one index goes into both the datum and the
// ellipsoid index, and the semi-axis and flattening are stored for table rows too. The UTM record
// is not touched: only OK takes the scale settings.
bool TfrmUTM::Apply()
{
    const auto fields = CheckDatumFields();
    if (!fields)
        return false;
    cmdApply->setEnabled(false);
    if (fields->Index == kUserDefinedDatum) {
        FEllipsoidSemis[kUserDefinedDatum] = fields->Semi;
        FEllipsoidFlats[kUserDefinedDatum] = fields->Flat;
    }
    FDatum.SetcDatumIndex(fields->Index);
    FDatum.SetcEllipsoidIndex(fields->Index);
    FDatum.SetdUserSemi(fields->Semi);
    FDatum.SetdUserFlat(fields->Flat);
    return true;
}

// Keeps the ellipsoid combo in step with the datum. The edits are enabled for the user row only.
// Switching back to the user row shows the values of row 2 as last loaded or applied, so typed but
// unapplied values are lost.
void TfrmUTM::cmbDatumChange(int index)
{
    cmbEllipsoid->setCurrentIndex(index);
    if (!ValidIndex(index))
        return;
    const bool user = index == kUserDefinedDatum;
    txtSemi->setEnabled(user);
    txtFlat->setEnabled(user);
    ShowTableRow(index);
    // Only OK hands anything back (every other close clears this), so this just records that
    // the choice differs from the record.
    if (index != FDatum.cDatumIndex())
        FUpdate = true;
}

// Enables the scale controls with the box, so they are usable exactly while UTM is ticked.
void TfrmUTM::chkUTMClick(bool checked)
{
    EnableScaleControls(checked);
    cmdApply->setEnabled(true);
}

void TfrmUTM::SomethingChanged()
{
    cmdApply->setEnabled(true);
}

void TfrmUTM::cmdApplyClick()
{
    Apply();
}

// The elevation limit is computed from the ellipsoid just checked, not from FDatum, so it belongs
// to the ellipsoid OK is about to store. Apply then repeats the datum check on unchanged fields,
// which passes. FUpdate is set even when nothing differs; TakeUtmSettings does the comparing.
void TfrmUTM::cmdOKClick()
{
    // Every field first: the datum and the scale factor are taken together or not at all.
    const auto datum = CheckDatumFields();
    if (!datum)
        return;
    const auto utm = ReadUtmFields(ElevationLimit(datum->Semi, datum->Flat));
    if (!utm)
        return;
    FUTMProj = *utm;
    Apply();
    FUpdate = true;
    accept();
}

// Calls QDialog::reject directly. The override would call back into this method.
void TfrmUTM::cmdCancelClick()
{
    FUpdate = false;
    QDialog::reject();
}

// Escape and the title bar's close button come here, so they clear FUpdate just as Cancel does.
void TfrmUTM::reject()
{
    cmdCancelClick();
}

// Reloads the controls from FDatum and FUTMProj. Edits left from an earlier showing are dropped,
// but a datum already written to FDatum by Apply is still shown unless the caller overwrites
// FDatum first.
void TfrmUTM::FormActivate()
{
    FUpdate = false;
    SetInfo(FDatum);
    SetData(FUTMProj);
}

// Spontaneous show events come from the window system. The show() and exec() calls give
// non-spontaneous ones.
void TfrmUTM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts from the records handed over; regaining focus (after a message
    // box) keeps the user's edits.
    if (!event->spontaneous())
        FormActivate();
}

// Copies the dialog's records even when they are equal. For example, OK without edits sets
// FUpdate, both comparisons find equal records, and false tells the caller there is nothing to
// save.
bool TakeUtmSettings(TfrmUTM& dialog, TDatumInfo& datum, TUTMProjectionPacked& utm)
{
    if (!dialog.FUpdate)
        return false;
    const TUTMProjectionPacked newUtm = dialog.GetData();
    const bool changed = !(dialog.FDatum == datum) || !(newUtm == utm);
    datum = dialog.FDatum;
    utm = newUtm;
    return changed;
}

} // namespace vm
