// Hand-offs to the project information, UTM settings and summary dialogs and the about box.

#include "MainWindow.h"

namespace vm {

void TfrmMain::tbtMainInfoClick() {}
void TfrmMain::tbtUTMClick() {}
void TfrmMain::tbtSummaryClick() {}
void TfrmMain::mnuHelpAboutClick() {}

} // namespace vm
