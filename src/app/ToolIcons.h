#pragma once
// The main window's tool-button pictures, drawn in code at 32, 48 and 64 pixels.

#include <QIcon>

namespace vm {

enum class TToolIcon {
    New,
    Open,
    Save,
    Info,
    Utm,
    Calc,
    Memo,
    Summary,
    Plot,
    PrinterSetup,
    PrintPreview,
    Spreadsheet,
    Excel,
};

/// One icon holding 32, 48 and 64 pixel images; Qt picks the size.
QIcon ToolIcon(TToolIcon id);

} // namespace vm
