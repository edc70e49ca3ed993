// Standard icons made once per kind and direction (see SharedIconStyle.h).

#include "ui/SharedIconStyle.h"

#include <QApplication>
#include <QWidget>

namespace vm {

QIcon TSharedIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option may carry state the icon is drawn for: such a request is not shared.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The arrows and a few others are mirrored for right-to-left layouts, by the widget's or the
    // application's direction depending on the icon.
    const int rtl = (widget && widget->layoutDirection() == Qt::RightToLeft ? 1 : 0) +
                    (QGuiApplication::layoutDirection() == Qt::RightToLeft ? 2 : 0);
    const auto key = std::make_pair(static_cast<int>(icon), rtl);
    const auto it = FIcons.find(key);
    if (it != FIcons.end())
        return it->second;
    QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    FIcons.emplace(key, made);
    return made;
}

void UseSharedIconStyle()
{
    QApplication::setStyle(new TSharedIconStyle(QApplication::style()->name()));
}

} // namespace vm
