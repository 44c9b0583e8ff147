/*
 * Defines the root object's keyword table, where each row pairs a keyword text with its handler
 * from the keywords namespace and one flag: KW_SAVED, KW_INFO or KW_COMMAND.
 */
#include "DocumentKeywords.h"

#include "KeywordHandlers.h"

namespace {

// Handler of row 0, whose keyword is a single blank; it answers every request with 0.
BOOL Dummy(REQUESTITEM*, CDocumentHost*) { return 0; }

// One-letter aliases keep each row on one short line.
constexpr uint32_t S = KW_SAVED;
constexpr uint32_t I = KW_INFO;
constexpr uint32_t C = KW_COMMAND;

}  // namespace

using namespace keywords;

// The rows fill the array exactly: row 0, 73 keyword rows and the null row make
// DOCUMENT_KEYWORD_ROWS + 1 = 75. A new row needs the constant raised, or the initializer list no
// longer fits and compilation fails. Place it by strcmp order: uppercase sorts before lowercase,
// so "F4" precedes "autologin", and a prefix sorts before its extensions, so "eventlogger.file"
// precedes "eventlogger.filesize". "menuitem" and "removemenuitem" share the RemoveMenuItem
// handler.
const DOCKEYWORDENTRY g_documentKeywords[DOCUMENT_KEYWORD_ROWS + 1] = {
    {" ", Dummy, C},
    {"F1", FunctionKey1, S},
    {"F2", FunctionKey2, S},
    {"F3", FunctionKey3, S},
    {"F4", FunctionKey4, S},
    {"autologin", AutoLogin, S},
    {"autoonline", AutoOnline, S},
    {"bandwidth", Bandwidth, S},
    {"bitmap", Bitmap, C},
    {"boardtemp", BoardTemp, I},
    {"changecurrentuser", ChangeCurrentUser, I},
    {"changelayer", ChangeLayer, I},
    {"classdialog", ClassDialog, C},
    {"computername", ComputerName, I},
    {"control", Control, C},
    {"creationdate", CreationDate, S},
    {"dialog", Dialog, C},
    {"dialoglayers", DialogLayers, I},
    {"diskspace", DiskSpace, I},
    {"documentname", DocumentName, I},
    {"documentpath", DocumentPath, I},
    {"dropcontrol", DropControl, C},
    {"eventlogger.file", EventLoggerFile, C},
    {"eventlogger.filesize", EventLoggerFileSize, C},
    {"eventlogger.filter", EventLoggerFilter, C},
    {"eventlogger.period", EventLoggerPeriod, C},
    {"exit", Exit, C},
    {"file", File, C},
    {"fp", Fp, C},
    {"fullscreen", FullScreen, S},
    {"goingonline", GoingOnline, S},
    {"grid", Grid, S},
    {"hidecursor", HideCursor, S},
    {"importtemplate", ImportTemplate, C},
    {"insertmenuitem", InsertMenuItem, C},
    {"inserttoolbaritem", InsertToolBarItem, C},
    {"layer", Layer, C},
    {"layeractive", LayerActive, S},
    {"lbuttondblclk", LButtonDblClk, C},
    {"load", Load, C},
    {"logevent", LogEvent, C},
    {"logout", Logout, C},
    {"logview", LogView, S},
    {"macro", Macro, C},
    {"memoryinfo", MemoryInfo, S},
    {"menuitem", RemoveMenuItem, C},
    {"message", Message, C},
    {"mfccontrol", MfcControl, C},
    {"mixer.mute", MixerMute, S},
    {"mixer.volume", MixerVolume, S},
    {"nevershowagain", NeverShowAgain, C},
    {"newbitmap", NewBitmap, C},
    {"newobject", NewObject, C},
    {"newusercontrol", NewUserControl, C},
    {"online", Online, C},
    {"parameterdlg", ParameterDlg, C},
    {"password", Password, C},
    {"play", Play, C},
    {"projectfile", ProjectFile, S},
    {"removemenuitem", RemoveMenuItem, C},
    {"resourcefile", ResourceFile, C},
    {"runtimeobject", RuntimeObject, C},
    {"save", Save, C},
    {"script", Script, C},
    {"showinterpreterdialog", ShowInterpreterDialog, C},
    {"template", Template, C},
    {"textbox", TextBox, C},
    {"toolbars", ToolBars, S},
    {"ui", Ui, S},
    {"update", Update, C},
    {"updateport", UpdatePort, I},
    {"username", UserName, I},
    {"version", Version, I},
    {"watchdog", Watchdog, I},
    {nullptr, nullptr, 0},
};
