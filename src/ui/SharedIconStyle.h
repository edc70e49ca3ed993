#pragma once
// The application's style, with one icon object per standard icon.
//
// Qt's styles make a new QIcon on every standardIcon() call, and the pixmaps drawn from an icon
// go into QPixmapCache under that icon's own key. Every file dialog and message box asks for its
// icons again, so each one left a few kilobytes of pixmaps in the cache that no later paint could
// find (about 20 KB a dialog, up to the cache's 10 MB limit). Handing out the same icon lets the
// next dialog find what the last one drew.

#include <QProxyStyle>

#include <map>
#include <utility>

namespace vm {

class TSharedIconStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

  private:
    mutable std::map<std::pair<int, int>, QIcon> FIcons; // (icon, which of widget and application are right to left)
};

/// Gives the application the shared-icon style over its current style. Call once, after the
/// QApplication is made.
void UseSharedIconStyle();

} // namespace vm
