// Screen scaling for sizes set in code: the screen's ratio to 96 dpi and rescaling of a widget
// tree designed at another resolution.

#include "ui/ScaleDpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace vm {

namespace {

QScreen* PrimaryScreen()
{
    // Without a QGuiApplication there is no screen: ComputeRatio then gives 1.0, and the
    // two-argument ScaleDPI does nothing.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

} // namespace

double ComputeRatio()
{
    const QScreen* s = PrimaryScreen();
    return s ? s->logicalDotsPerInch() / kBaseDpi : 1.0;
}

int MulDivRound(int v, int numerator, int denominator)
{
    if (denominator <= 0)
        return v;
    const long long n = static_cast<long long>(v) * numerator;
    // Rounds with halves away from zero: v 5 with 3/2 gives n 15 and q (30+2)/4 = 8, so 7.5
    // becomes 8, and -15 becomes -8.
    const long long q = (2 * std::llabs(n) + denominator) / (2LL * denominator);
    return static_cast<int>(n < 0 ? -q : q);
}

void ScaleDPI(QWidget* control, int fromDpi, int dpiX, int dpiY)
{
    // A null widget, a non-positive source resolution or equal resolutions on both axes leave the
    // tree unchanged.
    if (!control || fromDpi <= 0 || (dpiX == fromDpi && dpiY == fromDpi))
        return;
    const QRect g = control->geometry();
    control->setGeometry(MulDivRound(g.left(), dpiX, fromDpi), MulDivRound(g.top(), dpiY, fromDpi),
                         MulDivRound(g.width(), dpiX, fromDpi), MulDivRound(g.height(), dpiY, fromDpi));
    // Children are scaled after their parent, in child order; their geometry is relative to the
    // parent, so each is scaled by itself.
    for (QObject* child : control->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            ScaleDPI(w, fromDpi, dpiX, dpiY);
}

void ScaleDPI(QWidget* control, int fromDpi)
{
    const QScreen* s = PrimaryScreen();
    if (!s)
        return;
    // Logical dpi is a real number, so each axis is rounded to the nearest whole dpi.
    ScaleDPI(control, fromDpi, static_cast<int>(std::lround(s->logicalDotsPerInchX())),
             static_cast<int>(std::lround(s->logicalDotsPerInchY())));
}

} // namespace vm
