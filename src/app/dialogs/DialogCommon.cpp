// Helpers the project dialogs share: the user's number format, design sizes, fonts and edit
// colours.

#include "app/dialogs/DialogCommon.h"

#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace vm {

TNumberFormat UserNumberFormat()
{
    const QString sep = QLocale::system().decimalPoint();
    return TNumberFormat{sep.isEmpty() ? std::string(".") : sep.toStdString()};
}

Qt::WindowFlags FixedDialogFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* s = window->screen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

QFont DialogFont(const QString& family, int points)
{
    QFont f(family, points);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void SetFieldColour(QWidget* field, QColor colour)
{
    QPalette p = field->palette();
    // Black text on the light field colours, also under a dark desktop theme; a disabled field
    // shows a paler colour and grey text, so it reads as disabled.
    const QColor window = p.color(QPalette::Active, QPalette::Window);
    const QColor pale((colour.red() + window.red()) / 2, (colour.green() + window.green()) / 2,
                      (colour.blue() + window.blue()) / 2);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, colour);
        p.setColor(g, QPalette::Button, colour);
        p.setColor(g, QPalette::Text, Qt::black);
        p.setColor(g, QPalette::ButtonText, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, pale);
    p.setColor(QPalette::Disabled, QPalette::Button, pale);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    field->setPalette(p);
    field->setAutoFillBackground(true);
}

QString NumberText(double value, const TNumberFormat& fmt)
{
    return QString::fromStdString(FormatGeneral(value, fmt));
}

std::optional<double> ReadNumber(const QString& text, const TNumberFormat& fmt)
{
    try {
        const double v = StrToFloatEx(text.toStdString(), fmt);
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

} // namespace vm
