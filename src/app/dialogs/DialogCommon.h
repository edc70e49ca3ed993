#pragma once
// Small helpers the project dialogs share: the user's number format, design sizes, fonts and
// edit colours.

#include "base/NumberFormat.h"
#include "ui/ScaleDpi.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cmath>
#include <optional>

class QWidget;

namespace vm {

/// The decimal separator of the system locale, as the model takes it.
TNumberFormat UserNumberFormat();

/// A length of a 240-dpi design in whole logical pixels.
inline int DesignPx(int designPx)
{
    return static_cast<int>(std::lround(DesignToLogical(designPx)));
}

/// Window flags of a fixed dialog: title, system menu and close button, nothing else.
Qt::WindowFlags FixedDialogFlags();

/// Moves the window to the middle of the screen it is on.
void CentreOnScreen(QWidget* window);

/// A font of `family` at `points`; the system falls back to a near face when it is missing.
QFont DialogFont(const QString& family, int points);

/// Paints the background of an edit or combo box (the base colour of its palette).
void SetFieldColour(QWidget* field, QColor colour);

/// Shortest text of `value` that reads back to the same double, with the user's separator.
QString NumberText(double value, const TNumberFormat& fmt);

/// `text` read as every typed number is (StrToFloatEx: the point always, the user's separator as
/// well, blanks around allowed, blank is 0); nullopt when it is no number or not finite.
std::optional<double> ReadNumber(const QString& text, const TNumberFormat& fmt);

} // namespace vm
