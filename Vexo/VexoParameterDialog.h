#pragma once
// The module's build of the functions-and-connections dialog: it lists only matrix devices
// (windows of class "Z4700") and asks each for the keywords that wall-panel controls may use.
//
// The configuration page's "MODIFY FUNCTIONS / CONNECTIONS" calls
// `OpenVexoParameterDialog(station)` with the station object's HOSTINFO: a modeless window
// without owner that deletes itself when closed. Its drops reach the page as WM_APP+1 lines
// (wParam 0) sent to the parent of the list whose window text (QWidget::windowTitle) begins with
// "Connections": "*function=<keyword>" and then "*connection<rest of the text>=<names joined by ','>".

#include "ParameterDialogSettings.h"
#include "VexoKeywordQuery.h"

class CParameterDialog;
class HOSTINFO;

ParameterDialogSettings VexoParameterDialogSettings();
CParameterDialog* OpenVexoParameterDialog(HOSTINFO* station);
// Closes the station's dialogs; the station calls it when it goes.
void CloseVexoParameterDialogs(HOSTINFO* station);
