#pragma once
// The handlers of the root's keyword table, one group per source file. Each answers one row:
// operation 1 get, 2 set; nonzero when it handled the request.

#include "HOSTINFO.h"

class CDocumentHost;

namespace keywords {

using HANDLER = BOOL(REQUESTITEM* request, CDocumentHost* root);

// SettingKeywords.cpp: the saved settings.
HANDLER FunctionKey1, FunctionKey2, FunctionKey3, FunctionKey4;
HANDLER AutoLogin, AutoOnline, Bandwidth, CreationDate, FullScreen, GoingOnline, Grid, HideCursor;
HANDLER LayerActive, LogView, MemoryInfo, MixerMute, MixerVolume, ProjectFile, ToolBars;

// InformationKeywords.cpp: rows that are listed but never saved.
HANDLER BoardTemp, ChangeCurrentUser, ChangeLayer, ComputerName, DialogLayers, DiskSpace;
HANDLER DocumentName, DocumentPath, UpdatePort, UserName, Version, Watchdog;

// EventLoggerKeywords.cpp: the event log's settings, kept in "Kelo.INI".
HANDLER EventLoggerFile, EventLoggerFileSize, EventLoggerFilter, EventLoggerPeriod, LogEvent;

// ObjectKeywords.cpp: objects and windows made from lines, and module commands.
HANDLER Bitmap, ClassDialog, Control, Dialog, DropControl, LButtonDblClk, Message, MfcControl;
HANDLER NewBitmap, TextBox;

// TemplateKeywords.cpp: windows built from templates and saved user controls.
HANDLER ImportTemplate, NewUserControl, Template, Ui;

// MenuKeywords.cpp: entries of the main menu and tool bar.
HANDLER InsertMenuItem, InsertToolBarItem, RemoveMenuItem;

// FileKeywords.cpp: projects and keyword-line files.
HANDLER File, Fp, Load, NewObject, ResourceFile, Save, Script;

// CommandKeywords.cpp: the rest of the commands.
HANDLER Exit, Layer, Logout, Macro, NeverShowAgain, Online, ParameterDlg, Password, Play;
HANDLER RuntimeObject, ShowInterpreterDialog, Update;

}  // namespace keywords
