#pragma once
// The production "open file" of the Excel stand-in: the desktop's program for the file type.

#include "automation/ExcelStandIn.h"

namespace vm::automation {

/// Opens a file through QDesktopServices; fails when the desktop has no program for it.
/// Needs a QGuiApplication.
TOpenFileFn DesktopFileOpener();

} // namespace vm::automation
