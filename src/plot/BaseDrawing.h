// Where the plot's base drawing (the BM and TBM symbols) is found: the per-user folder's
// "Resources" first, then the installed application data folders, then beside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace vm {

inline constexpr const char* kBaseDrawingName = "Drawing_bm_tbm.dxf";

/// The folders searched, in order. `userFolder` is the per-user folder (ending in "/").
QStringList BaseDrawingFolders(const QString& userFolder);
/// The first existing base drawing, or an empty text when there is none.
QString FindBaseDrawing(const QString& userFolder);

} // namespace vm
