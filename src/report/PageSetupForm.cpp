// The page setup dialog. Numbers are read in the user's locale; a distance that is no number, or
// is negative or beyond 100 cm, takes its fallback in centimetres (a hostile stored value must
// not drive the layout). Font sizes restored from the file are accepted from 1 to 500 points.

#include "report/PageSetupForm.h"

#include "base/NumberFormat.h"
#include "report/ReportPrinter.h"
#include "settings/XmlPropStorage.h"
#include "ui/UserPrompts.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace vm {

namespace {

// Upper bound for a distance in centimetres. Centimetres replaces any converted value above it, or
// below zero, by the field's fallback, so 40 inches (101.6 cm) falls back.
constexpr double kMaxMarginCm = 100;
constexpr double kCmPerInch = 2.54;
// Largest point size RestoreFont accepts from the file; a stored size outside 1 to 500 leaves the
// font's current size in place.
constexpr int kMaxFontPt = 500;
constexpr int kShownDecimals = 3; ///< a unit switch shows 0.001 in or 0.001 cm

// The tag is kept as the "Tag" property that ChkBoxToEnum reads back, so each group's tags are the
// values Form_To_Data writes into the options. Qt makes radio buttons with the same parent
// exclusive, so each group here has its own parent: the margin box, the orientation box, Panel1,
// Panel2 and each title box.
QRadioButton* Radio(QWidget* parent, QBoxLayout* layout, const char* name, const char* caption, int tag,
                    bool checked = false)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    b->setChecked(checked);
    layout->addWidget(b);
    return b;
}

// Adds a labelled edit as one form row; its object name is also the key its text is stored under.
QLineEdit* Edit(QWidget* parent, QFormLayout* layout, const char* name, const char* label, const char* text)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    layout->addRow(QString::fromLatin1(label), e);
    return e;
}

// With autoDefault off, focusing the button does not make it the one Enter presses; only OKBut is
// made default in the constructor.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

/// The number in `text`, read as every typed number is (StrToFloatEx), when it is one; blank is none.
std::optional<double> Number(const QString& text)
{
    // Blank or whitespace-only text is no number, so Centimetres takes the fallback and
    // ConvertShownDistances leaves the edit as it is.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        // The locale's decimal point is passed on, so the text is read with the separator the user
        // sees. An infinite or NaN result counts as no number.
        const double v = StrToFloatEx(text.toStdString(), TNumberFormat{QLocale().decimalPoint().toStdString()});
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    } catch (const EConvertError&) {
        // A failed conversion is no number, not an error the caller must handle.
        return std::nullopt;
    }
}

/// The distance in `text`, given in units of `cmPerUnit` centimetres, as centimetres; or
/// `fallback` (centimetres).
double Centimetres(const QString& text, double fallback, double cmPerUnit)
{
    const std::optional<double> v = Number(text);
    if (!v)
        return fallback;
    // The range is checked after conversion, so the limit is 100 cm in both units. For example,
    // "1" with cmPerUnit 2.54 gives 2.54 cm, while "-1" or "40" (101.6 cm) give the fallback.
    const double cm = *v * cmPerUnit;
    return cm >= 0 && cm <= kMaxMarginCm ? cm : fallback;
}

/// `v` in the user's locale with at most three decimals and no trailing zeros.
QString ShownNumber(double v)
{
    const QLocale loc;
    // For example, 2 / 2.54 becomes "0.787", and 2.0 becomes "2.000", which is trimmed below to
    // "2".
    QString t = loc.toString(v, 'f', kShownDecimals);
    const QString point = loc.decimalPoint();
    // Trimming only when a decimal point is present keeps the zeros of whole numbers such as
    // "100".
    if (t.contains(point)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(point))
            t.chop(point.size());
    }
    return t;
}

// Converts a size in pixels at 96 dpi to points and rounds: 11 px is 8.25, so 8 pt; 8 px gives 6
// pt.
QFont PixelFont(const QString& family, int pixels)
{
    QFont f(family);
    f.setPointSize(static_cast<int>(std::lround(pixels * 72.0 / 96.0)));
    return f;
}

// Gives the style names joined by commas, the form RestoreFont splits and tests. A plain font
// gives an empty text, which clears all four styles on restore.
QString FontStyleText(const QFont& f)
{
    QStringList s;
    if (f.bold())
        s << QStringLiteral("fsBold");
    if (f.italic())
        s << QStringLiteral("fsItalic");
    if (f.underline())
        s << QStringLiteral("fsUnderline");
    if (f.strikeOut())
        s << QStringLiteral("fsStrikeOut");
    return s.join(u',');
}

} // namespace

// A missing trailing slash is added, so "a/b" and "a/b/" both give "a/b/.xml".
QString TPageSetupForm::StorageFile(const QString& userFolder)
{
    QString folder = userFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral(".xml");
}

// The three fonts start at their design sizes; Restore, called later in this constructor, may
// replace their family, size and style.
TPageSetupForm::TPageSetupForm(QWidget* owner, const QString& userFolder)
    : QDialog(owner), HeaderFontDialog(PixelFont(QStringLiteral("MS Sans Serif"), 11)),
      FooterFontDialog(PixelFont(QStringLiteral("MS Sans Serif"), 11)),
      PageNumFontDialog(PixelFont(QStringLiteral("times new roman [monotype]"), 8))
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("Page Setup"));
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    auto* margin = PageMarginGroup = new QGroupBox(QStringLiteral("Margin"), this);
    margin->setObjectName(QStringLiteral("PageMarginGroup"));
    {
        auto* v = new QVBoxLayout(margin);
        auto* units = new QHBoxLayout;
        InchBut = Radio(margin, units, "InchBut", "Inches", 0);
        // Centimetres is the design unit, and the default margin texts below are in it.
        CentBut = Radio(margin, units, "CentBut", "Centimeters", 1, true);
        v->addLayout(units);
        auto* f = new QFormLayout;
        LeftEdit = Edit(margin, f, "LeftEdit", "Left margin", "2");
        RightEdit = Edit(margin, f, "RightEdit", "Right margin", "1");
        TopEdit = Edit(margin, f, "TopEdit", "Top margin", "2");
        BotEdit = Edit(margin, f, "BotEdit", "Bottom margin", "2");
        v->addLayout(f);
    }

    auto* orient = PageOrientGroup = new QGroupBox(QStringLiteral("Paper orientation"), this);
    orient->setObjectName(QStringLiteral("PageOrientGroup"));
    {
        auto* h = new QHBoxLayout(orient);
        auto* v = new QVBoxLayout;
        PortBut = Radio(orient, v, "PortBut", "Portrait", 0, true);
        LandBut = Radio(orient, v, "LandBut", "Landscape", 1);
        h->addLayout(v);
        // Each sheet is a small white box of fixed size. Portrait and landscape swap width and
        // height, and PortButClick shows exactly one of them.
        const auto sheet = [&](const char* name, int w, int hgt) {
            auto* s = new QFrame(orient);
            s->setObjectName(QString::fromLatin1(name));
            s->setFrameShape(QFrame::Box);
            s->setFixedSize(w, hgt);
            s->setAutoFillBackground(true);
            s->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
            h->addWidget(s);
            return s;
        };
        PortShape = sheet("PortShape", 30, 42);
        LandShape = sheet("LandShape", 42, 30);
        // Portrait is checked by design, so only its sheet starts visible.
        LandShape->hide();
        // Only PortBut is connected: checking either orientation button also toggles PortBut,
        // because the two are exclusive.
        connect(PortBut, &QRadioButton::toggled, this, &TPageSetupForm::PortButClick);
    }

    auto* pageNum = new QGroupBox(QStringLiteral("Page number"), this);
    pageNum->setObjectName(QStringLiteral("PageNumGroup"));
    {
        auto* v = new QVBoxLayout(pageNum);
        // Panel1 and Panel2 are the direct parents of the placement and alignment radios, so
        // ChkBoxToEnum can read each group on its own inside one group box.
        Panel1 = new QWidget(pageNum);
        Panel1->setObjectName(QStringLiteral("Panel1"));
        auto* p1 = new QHBoxLayout(Panel1);
        PageBotBut = Radio(Panel1, p1, "PageBotBut", "Footer", pnBottom, true);
        PageTopBut = Radio(Panel1, p1, "PageTopBut", "Header", pnTop);
        PageNoneBut = Radio(Panel1, p1, "PageNoneBut", "None", pnNone);
        Panel2 = new QWidget(pageNum);
        Panel2->setObjectName(QStringLiteral("Panel2"));
        auto* p2 = new QHBoxLayout(Panel2);
        PageLeftBut = Radio(Panel2, p2, "PageLeftBut", "Left", taLeftJustify);
        PageRightBut = Radio(Panel2, p2, "PageRightBut", "Right", taRightJustify, true);
        PageCenterBut = Radio(Panel2, p2, "PageCenterBut", "Center", taCenter);
        v->addWidget(Panel1);
        v->addWidget(Panel2);
        auto* f = new QFormLayout;
        PageNumEdit = Edit(pageNum, f, "PageNumEdit", "format (%d = Page)", "Page %d");
        v->addLayout(f);
        PageNumFontBut = Button(pageNum, "PageNumFontBut", "Font...");
        v->addWidget(PageNumFontBut);
    }

    // Builds the header or footer box. The prefix chooses the object names, which are also storage
    // keys: "Hdr" gives the header names and any other prefix gives the footer edit names.
    const auto titleGroup = [&](const char* name, const char* caption, const char* prefix, QLineEdit*& title,
                                QLineEdit*& marginEdit, QRadioButton*& left, QRadioButton*& right,
                                QRadioButton*& center, QPushButton*& fontBut) {
        auto* g = new QGroupBox(QString::fromLatin1(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(g);
        auto* f = new QFormLayout;
        const QByteArray p(prefix);
        title = Edit(g, f, p == "Hdr" ? "HeaderEdit" : "FooterEdit", "Title", "");
        marginEdit = Edit(g, f, p == "Hdr" ? "HdrMarginEdit" : "FtrMarginEdit", "Margin", "");
        marginEdit->setText(QLocale().toString(1.5)); // "1.5" is no number where the comma is decimal
        v->addLayout(f);
        auto* h = new QHBoxLayout;
        left = Radio(g, h, (p + "LeftBut").constData(), "Left", taLeftJustify);
        right = Radio(g, h, (p + "RightBut").constData(), "Right", taRightJustify);
        center = Radio(g, h, (p + "CenterBut").constData(), "Center", taCenter, true);
        v->addLayout(h);
        fontBut = Button(g, (p + "FontBut").constData(), "Font...");
        v->addWidget(fontBut);
        return g;
    };
    HeaderGroup = titleGroup("HeaderGroup", "Header Title", "Hdr", HeaderEdit, HdrMarginEdit, HdrLeftBut, HdrRightBut,
                             HdrCenterBut, HdrFontBut);
    FooterGroup = titleGroup("FooterGroup", "Footer Title", "Ftr", FooterEdit, FtrMarginEdit, FtrLeftBut, FtrRightBut,
                             FtrCenterBut, FtrFontBut);

    PrinterSetupBut = Button(this, "PrinterSetupBut", "Printer setup...");
    OKBut = Button(this, "OKBut", "OK");
    OKBut->setDefault(true);
    CancelBut = Button(this, "CancelBut", "Cancel");

    auto* grid = new QGridLayout;
    grid->addWidget(margin, 0, 0);
    grid->addWidget(orient, 0, 1);
    grid->addWidget(HeaderGroup, 1, 0);
    grid->addWidget(FooterGroup, 1, 1);
    grid->addWidget(pageNum, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrinterSetupBut);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(OKBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(PrinterSetupBut, &QPushButton::clicked, this, [this] {
        // This is the lent printer when set, otherwise the report printer. Execute snapshots the
        // same one, so Cancel can undo changes made here.
        QPrinter& printer = Printer ? *Printer : ReportPrinter();
        // The orientation chosen there is the one OK takes.
        if (RunPrinterSetup(this, printer) == TPrinterSetupResult::Accepted)
            ShowOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
    });
    // Each font button edits its own font field; the caption follows only when the font dialog is
    // accepted.
    connect(HdrFontBut, &QPushButton::clicked, this, [this] { DoFontDlg(HdrFontBut, HeaderFontDialog); });
    connect(FtrFontBut, &QPushButton::clicked, this, [this] { DoFontDlg(FtrFontBut, FooterFontDialog); });
    connect(PageNumFontBut, &QPushButton::clicked, this, [this] { DoFontDlg(PageNumFontBut, PageNumFontDialog); });

    // The storage section is TApplication, then the owner's object name (or "PrintPreviewForm"
    // when there is no owner or it has no name), then "PageSetupForm".
    FStorage = std::make_unique<TXmlPropStorage>(
        StorageFile(userFolder),
        QStringList{QStringLiteral("TApplication"),
                    owner && !owner->objectName().isEmpty() ? owner->objectName() : QStringLiteral("PrintPreviewForm"),
                    objectName()});
    // Restore reads through FStorage, so it must come after the storage is made.
    Restore();
    // After Restore: restored texts are already in the restored unit.
    connect(InchBut, &QRadioButton::toggled, this, &TPageSetupForm::ConvertShownDistances);
}

// Defined here, where TXmlPropStorage is a complete type, so the unique_ptr can delete it.
TPageSetupForm::~TPageSetupForm() = default;

int TPageSetupForm::Execute()
{
    // This is the same choice as the "Printer setup..." button, so the snapshot covers the printer
    // that button can change.
    QPrinter& printer = Printer ? *Printer : ReportPrinter();
    const TPrinterSettings before = SavePrinterSettings(printer);
    // When exec returns Accepted, accept() has already filled PageOpt.
    const int result = exec();
    if (result != QDialog::Accepted) {
        RestorePrinterSettings(printer, before); // "Printer setup..." inside a cancelled dialog
        return result;
    }
    // Store only puts the values into the storage object; SaveIfModified below is what writes the
    // file.
    Store();
    const TXmlPropResult r = FStorage->SaveIfModified();
    // A write failure becomes a warning to the user. The result stays Accepted, so PageOpt's new
    // values are still used.
    if (!r.Ok())
        Prompts().Message(parentWidget(), windowTitle(), r.Detail, TPromptIcon::Warning);
    return result;
}

void TPageSetupForm::accept()
{
    // The options are written before the dialog closes, so Execute's caller has them as soon as
    // exec returns.
    Form_To_Data();
    QDialog::accept();
}

// Any value other than poLandscape selects Portrait. Checking a button unchecks its partner and,
// through PortBut's toggled signal, updates the sheet shown.
void TPageSetupForm::ShowOrientation(int orientation)
{
    (orientation == poLandscape ? LandBut : PortBut)->setChecked(true);
}

QList<QLineEdit*> TPageSetupForm::DistanceEdits() const
{
    // These are the six edits whose text is a distance and is converted on a unit switch; the
    // titles and the page number format are not converted.
    return {LeftEdit, RightEdit, TopEdit, BotEdit, HdrMarginEdit, FtrMarginEdit};
}

void TPageSetupForm::ConvertShownDistances(bool toInches)
{
    // "from" is centimetres per unit of the text now shown, and "to" is centimetres per unit of
    // the new one. Switching to inches, a centimetre text is read with from 1 and shown divided by
    // 2.54.
    const double from = toInches ? 1.0 : kCmPerInch, to = toInches ? kCmPerInch : 1.0;
    for (QLineEdit* e : DistanceEdits()) {
        const auto shown = FShown.constFind(e);
        double cm = 0;
        // For example, "2" cm becomes "0.787" in and is recorded with 2 cm. Switching back finds
        // the same text and shows "2", where reconverting 0.787 would give 1.99898, shown as
        // "1.999".
        if (shown != FShown.cend() && shown->text == e->text())
            cm = shown->cm; // untouched since the last switch: convert the exact value
        else if (const std::optional<double> v = Number(e->text()))
            cm = *v * from;
        else
            continue; // not a number: left for the user to see
        // The new text and the exact centimetres are recorded for the next switch. If the user
        // edits the text afterwards, the texts differ and the typed number is used instead.
        const QString text = ShownNumber(cm / to);
        e->setText(text);
        FShown.insert(e, {text, cm});
    }
}

void TPageSetupForm::PortButClick()
{
    // Exactly one of the two sheets is visible after this.
    PortShape->setVisible(PortBut->isChecked());
    LandShape->setVisible(!PortBut->isChecked());
}

int TPageSetupForm::ChkBoxToEnum(const QWidget* container)
{
    // Only direct QRadioButton children count, so edits and buttons in the same container are
    // ignored. With none checked the result is -1; if several are checked, the last child wins.
    int tag = -1;
    for (const QObject* child : container->children())
        if (const auto* b = qobject_cast<const QRadioButton*>(child); b && b->isChecked())
            tag = b->property("Tag").toInt();
    return tag;
}

void TPageSetupForm::FontToBut(const QFont& font, QPushButton* button, QFont& dialogFont)
{
    dialogFont = font;
    button->setText(QStringLiteral("%1 %2 pt").arg(font.family()).arg(font.pointSize()));
}

void TPageSetupForm::DoFontDlg(QPushButton* button, QFont& dialogFont)
{
    bool ok = false;
    // The current font is the dialog's starting choice. On Cancel, ok stays false and neither the
    // font nor the caption changes.
    const QFont f = QFontDialog::getFont(&ok, dialogFont, this);
    if (ok)
        FontToBut(f, button, dialogFont);
}

void TPageSetupForm::Form_To_Data()
{
    // Without lent options the call does nothing, so both GetDefaults and OK write nothing before
    // PageOpt is set.
    if (!PageOpt)
        return;
    TDrawOptions& o = *PageOpt;
    // All six distances are read in the unit currently checked and stored in centimetres. The
    // fallbacks are 2, 2, 1 and 2 cm for the page margins and 0.75 cm for the header and footer.
    const double unit = InchBut->isChecked() ? kCmPerInch : 1.0;
    o.MarginLeft = Centimetres(LeftEdit->text(), 2.0, unit);
    o.MarginTop = Centimetres(TopEdit->text(), 2.0, unit);
    o.MarginRight = Centimetres(RightEdit->text(), 1.0, unit);
    o.MarginBottom = Centimetres(BotEdit->text(), 2.0, unit);
    o.Orientation = LandBut->isChecked() ? poLandscape : poPortrait;
    // The radio tags become the option values (pnBottom, pnTop or pnNone here, then the alignment
    // tags); -1 is written when no button is checked.
    o.PrintPageNumber = ChkBoxToEnum(Panel1);
    o.PageNumAlign = ChkBoxToEnum(Panel2);
    o.PageNumText = PageNumEdit->text();
    // Only the font value is copied into the option's font member.
    o.PageNumFont.Font = PageNumFontDialog;
    o.Header = HeaderEdit->text();
    o.HeaderMargin = Centimetres(HdrMarginEdit->text(), 0.75, unit);
    o.HeaderAlign = ChkBoxToEnum(HeaderGroup);
    o.HeaderFont.Font = HeaderFontDialog;
    o.Footer = FooterEdit->text();
    o.FooterMargin = Centimetres(FtrMarginEdit->text(), 0.75, unit);
    o.FooterAlign = ChkBoxToEnum(FooterGroup);
    o.FooterFont.Font = FooterFontDialog;
}

// ---- stored values ----

namespace {

// These are the nine edits whose texts are stored under their object names with the key "Text".
// Restore and Store share this list, so both use the same keys.
QList<QLineEdit*> StoredEdits(const TPageSetupForm& d)
{
    return {d.LeftEdit,      d.RightEdit,  d.TopEdit,       d.BotEdit,    d.HeaderEdit,
            d.HdrMarginEdit, d.FooterEdit, d.FtrMarginEdit, d.PageNumEdit};
}

// Every radio button of the dialog is listed, and each stores one "Checked" flag.
QList<QRadioButton*> StoredRadios(const TPageSetupForm& d)
{
    return {d.InchBut,     d.CentBut,     d.PortBut,       d.LandBut,      d.PageBotBut, d.PageTopBut,
            d.PageNoneBut, d.PageLeftBut, d.PageCenterBut, d.PageRightBut, d.HdrLeftBut, d.HdrCenterBut,
            d.HdrRightBut, d.FtrLeftBut,  d.FtrCenterBut,  d.FtrRightBut};
}

constexpr int kMaxStoredTextChars = 1024; ///< longer stored texts are damage, not settings

void RestoreFont(const TXmlPropStorage& s, const QString& name, QFont& font)
{
    // An empty family, or one longer than 256 characters, keeps the current family.
    const QString family = s.ReadString(name, QStringLiteral("Font.Name"), QString());
    if (!family.isEmpty() && family.size() <= 256)
        font.setFamily(family);
    bool ok = false;
    // A size that is not an integer, or is outside 1 to 500, keeps the current size.
    const int size = s.ReadString(name, QStringLiteral("Font.Size"), QString()).toInt(&ok);
    if (ok && size >= 1 && size <= kMaxFontPt)
        font.setPointSize(size);
    // Styles change only when the key exists. If it does, each of the four flags is set by
    // presence, so a stored empty style clears them all.
    if (s.Has(name, QStringLiteral("Font.Style"))) {
        const QStringList style = s.ReadString(name, QStringLiteral("Font.Style"), QString()).split(u',');
        font.setBold(style.contains(QStringLiteral("fsBold")));
        font.setItalic(style.contains(QStringLiteral("fsItalic")));
        font.setUnderline(style.contains(QStringLiteral("fsUnderline")));
        font.setStrikeOut(style.contains(QStringLiteral("fsStrikeOut")));
    }
}

// Writes the three values RestoreFont reads, under the same section name.
void StoreFont(TXmlPropStorage& s, const QString& name, const QFont& font)
{
    s.WriteString(name, QStringLiteral("Font.Name"), font.family());
    s.WriteString(name, QStringLiteral("Font.Size"), QString::number(font.pointSize()));
    s.WriteString(name, QStringLiteral("Font.Style"), FontStyleText(font));
}

} // namespace

void TPageSetupForm::Restore()
{
    // Failures leave the designed defaults: a missing or damaged file is no reason to stop.
    (void)FStorage->Load();
    const TXmlPropStorage& s = *FStorage;
    const QString text = QStringLiteral("Text");
    for (QLineEdit* e : StoredEdits(*this)) {
        // The current text is the default, so a missing key keeps the design value; a stored text
        // over the limit is ignored the same way.
        const QString v = s.ReadString(e->objectName(), text, e->text());
        if (v.size() <= kMaxStoredTextChars)
            e->setText(v);
    }
    // Radio buttons: a stored True selects; the designed choice stays when the file names none
    // of a group.
    for (QRadioButton* b : StoredRadios(*this))
        if (s.ReadBool(b->objectName(), QStringLiteral("Checked"), false))
            b->setChecked(true);
    // Captions are restored as stored, not rebuilt from the fonts restored after them.
    for (QPushButton* b : {HdrFontBut, FtrFontBut, PageNumFontBut}) {
        const QString v = s.ReadString(b->objectName(), QStringLiteral("Caption"), b->text());
        if (v.size() <= kMaxStoredTextChars)
            b->setText(v);
    }
    RestoreFont(s, QStringLiteral("HeaderFontDialog"), HeaderFontDialog);
    RestoreFont(s, QStringLiteral("FooterFontDialog"), FooterFontDialog);
    RestoreFont(s, QStringLiteral("PageNumFontDialog"), PageNumFontDialog);
    // Brings the shown sheet into line with the restored orientation.
    PortButClick();
}

// Writes every value into the storage object, whether it changed or not; the file itself is
// written afterwards by Execute.
void TPageSetupForm::Store()
{
    TXmlPropStorage& s = *FStorage;
    for (const QLineEdit* e : StoredEdits(*this))
        s.WriteString(e->objectName(), QStringLiteral("Text"), e->text());
    for (const QRadioButton* b : StoredRadios(*this))
        s.WriteBool(b->objectName(), QStringLiteral("Checked"), b->isChecked());
    for (const QPushButton* b : {HdrFontBut, FtrFontBut, PageNumFontBut})
        s.WriteString(b->objectName(), QStringLiteral("Caption"), b->text());
    // Fonts are stored under the names of their font fields, matching the names Restore reads.
    StoreFont(s, QStringLiteral("HeaderFontDialog"), HeaderFontDialog);
    StoreFont(s, QStringLiteral("FooterFontDialog"), FooterFontDialog);
    StoreFont(s, QStringLiteral("PageNumFontDialog"), PageNumFontDialog);
}

} // namespace vm
