#include "DialogCommon.h"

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
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    // Black text on the light field colours, also under a dark desktop theme.
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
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
