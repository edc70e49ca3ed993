#pragma once
// The main window's tool-button pictures, drawn in code at any size.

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

/// An icon drawn at the size it is shown at (32, 48 or 64 pixels on the toolbar).
QIcon ToolIcon(TToolIcon id);

} // namespace vm
