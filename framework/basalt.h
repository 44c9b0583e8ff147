#pragma once
// The framework's services: object tree, lines, paths, bit sets, modules, windows and messages,
// request lists, trace, idle service. Texts are returned by value (thread-safe).

#include "Cp1252.h"
#include "HOSTINFO.h"
#include "KeloMenu.h"
#include "ObjectWindow.h"
#include "basalt_export.h"
#include "wintypes.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class KeloBitmap;
class QBrush;
class QFont;
class QMimeData;
class QDropEvent;
class QPainter;
class QRect;
class QString;

// ---- object tree ----------------------------------------------------------------------------
BASALT_EXPORT void a_InitializeHostinfo(HWND window, HOSTINFO* object, HOSTINFO* parent);
// Enters the object under its name in the table of the parent (or of the nearest ancestor that
// has one). FALSE when the name is taken or there is no table.
BASALT_EXPORT BOOL a_AddHostinfo(HOSTINFO* parent, HOSTINFO* object);
// Takes the object out of that table and tells the table's owner (OnSystem 7).
BASALT_EXPORT BOOL a_RemoveHostinfo(HOSTINFO* parent, HOSTINFO* object);
// Moves the object to the front (drawn first, found last) or to the end of its table's order.
BASALT_EXPORT BOOL a_MoveHostinfoToHead(HOSTINFO* parent, HOSTINFO* object);
BASALT_EXPORT BOOL a_MoveHostinfoToTail(HOSTINFO* parent, HOSTINFO* object);
// Releases what the framework holds for the object (timers, cached state).
BASALT_EXPORT void a_CleanHostinfo(HOSTINFO* object);
// Announce a new or vanishing object: every object of the root's table gets OnSystem 6 / 7.
BASALT_EXPORT void a_HostinfoCreated(HOSTINFO* root, HOSTINFO* object);
BASALT_EXPORT void a_HostinfoDestroyed(HOSTINFO* root, HOSTINFO* object);
// "doc" names the root; a path whose last component carries a member part (Dev1.sub) finds the
// object the member belongs to when no object has the whole path.
BASALT_EXPORT HOSTINFO* a_FindHostinfo(HOSTINFO* root, const char* path);
BASALT_EXPORT HOSTINFO* a_FindRootHostinfo(HOSTINFO* object);
BASALT_EXPORT HWND a_FindHwnd(HOSTINFO* parent, const char* name);
// The object a window belongs to (WM_APP+0x14); null for windows without one.
BASALT_EXPORT HOSTINFO* a_GetWindowHostinfo(HWND window);
// Finds a free object name: the wanted name, else the name with its trailing number counted up.
BASALT_EXPORT std::string a_MakeUniqueName(HOSTINFO* root, const char* wanted);

// Sends a request to an object: through its window (WM_APP+0) when it has one, else OnMessage.
BASALT_EXPORT LRESULT a_SendObjectRequest(HOSTINFO* object, REQUESTITEM* request);
// Sends a request to a window as WM_APP+0; 0 without a window or request.
BASALT_EXPORT LRESULT a_SendWindowRequest(HWND window, REQUESTITEM* request);
// What the OnMessage and OnSystem slots receive in their `long`: the request, and the object that
// an OnSystem 6 (entered) or 7 (leaving) names.
BASALT_EXPORT REQUESTITEM* a_RequestOf(intptr_t param);
BASALT_EXPORT HOSTINFO* a_SystemObject(intptr_t param);
// Tells the object's property window (WM_APP+4, posted) that a value changed; nothing without one.
BASALT_EXPORT void a_NotifyChanged(HOSTINFO* object);
// The answer of an object's window to WM_APP+0x14: its object, as a_GetWindowHostinfo reads it.
BASALT_EXPORT LRESULT a_AnswerHostinfo(HOSTINFO* object);
// Find-then-set and get of one keyword as text (a 4096-byte buffer behind the scenes).
BASALT_EXPORT LRESULT a_SetObjectText(HOSTINFO* object, const char* keyword, const char* value);
BASALT_EXPORT LRESULT a_GetObjectText(HOSTINFO* object, const char* keyword, std::string& value);

// ---- lines ----------------------------------------------------------------------------------
constexpr size_t LINE_PIECE_SIZE = 4095;
// Cuts the line end and leading blanks in place; 0 = nothing to execute (empty or comment).
BASALT_EXPORT int a_PrepareLine(char* line);
BASALT_EXPORT int a_PrepareLine(std::string& line);
// The parts of a keyword line: object path (before the last '*' of the text before the first
// '='), keyword, value (after the first '='). FALSE when the part is absent.
BASALT_EXPORT BOOL a_GetObjectName(const char* line, std::string& out);
BASALT_EXPORT BOOL a_GetKeyword(const char* line, std::string& out);
BASALT_EXPORT BOOL a_GetParameter(const char* line, std::string& out);
// Field n (from 0) of a line split at `separator`; FALSE when there is no such field.
BASALT_EXPORT BOOL a_GetPartialStringFromLine(const char* line, char separator, std::string& out, int n);
BASALT_EXPORT std::string a_GetRectString(const RECT& rect);  // "x,y,wxh"
BASALT_EXPORT BOOL a_ParseRectString(const char* text, RECT& rect);
// Reads a keyword-line file: with a root every line goes to its OnLoad with load code 1, with a
// null root as WM_APP+1 to the window. Lines over 4095 characters are handed on in pieces.
BASALT_EXPORT BOOL a_LoadFile(HOSTINFO* root, HWND window, const char* path);
// A line reaches an object through its OnLoad slot, whose `long` carries the line's address.
// a_LoadLine hands one line to the object (code 0 for a line made at run time, 1 for a line of a
// file being read) and returns its answer, 0 without an object; a_SendLine hands it to a window
// as WM_APP+1. A null line is passed on as such: the receiver decides what it means.
BASALT_EXPORT long a_LoadLine(HOSTINFO* object, const char* line, UINT code = 0);
BASALT_EXPORT LRESULT a_SendLine(HWND window, const char* line, UINT code = 0);
// The line an OnLoad slot or a WM_APP+1 received; null when none was given.
BASALT_EXPORT const char* a_LineText(intptr_t line);
// Calls `line` for every line of a text file (pieces of at most 4095 characters). Only a plain
// file is read; a pipe, a device or a folder is a file that can not be opened, and so is one larger
// than the bound of text (CBoundedRead::TEXT_BOUND). More than that while reading, or the program's
// stop, ends the reading as a read error (FALSE) after the lines before it.
BASALT_EXPORT BOOL a_ReadLines(const std::string& fsPath, const std::function<void(std::string&)>& line);
// The same for a file already open (fsPath names it in traces); read to its end.
BASALT_EXPORT BOOL a_ReadLinesFrom(int fd, const std::string& fsPath, const std::function<void(std::string&)>& line);
BASALT_EXPORT std::string a_BuildString(const CStringList& list);  // joined by ","
BASALT_EXPORT CStringList a_SplitString(const char* text, char separator = ',');
// Where `part` occurs in `text`, ignoring case (ASCII); null when it does not or either is null.
BASALT_EXPORT const char* a_StrStrI(const char* text, const char* part);
// Where `item` stands as a whole item of the `separator`-separated `list`; null when it does not.
BASALT_EXPORT const char* a_FindItem(const char* list, char separator, const char* item);
// Puts `text` in front of the buffer's contents.
BASALT_EXPORT void a_InsertText(std::string& buffer, std::string_view text);

// ---- paths ----------------------------------------------------------------------------------
// Everything "below the program folder" is below this folder.
BASALT_EXPORT void a_SetProgramFolder(const std::string& folder);
BASALT_EXPORT std::string a_GetProgramFolder();
// Turns a path in Windows form (".\Dialogs\x.pn", "Temp\a.pn", "\Bitmaps\b.bmp") into a file
// system path: '\' becomes '/', relative and leading-'\' paths are below the program folder,
// each component is matched without regard to case when the exact name does not exist.
BASALT_EXPORT std::string a_MapPath(const std::string& path);
BASALT_EXPORT std::string a_MakeFullPathName(const char* base, const char* relative);
BASALT_EXPORT void a_MakeFullPathName2(std::string& path);           // in place
BASALT_EXPORT void a_MakeRelativePath(std::string& path);            // in place, Windows form
BASALT_EXPORT std::string a_MakeFullTempPathName(const char* relative);  // below "Temp"
BASALT_EXPORT std::string a_GetFileTitle(const char* path);          // name without extension
BASALT_EXPORT BOOL a_EmptyDirectory(const char* fsPath);             // never follows links
// Copies the folder's files and sub-folders into `toFsPath` (made when missing), overwriting.
// Links are neither followed nor copied, and a link in the way of the copy is replaced. Each file
// is copied whole or not at all (CopyPlainFile), none larger than `fileBound` bytes and all of
// them together no more than `folderBound`: a file that does not fit is left out. FALSE (traced)
// when the source is no folder or anything could not be copied; the rest is copied. The program's
// stop ends the copy where it is (FALSE, traced once), with each file copied so far whole.
BASALT_EXPORT BOOL a_CopyDirectory(const char* fromFsPath, const char* toFsPath, uint64_t fileBound,
                                   uint64_t folderBound);
BASALT_EXPORT void a_SetDocumentPath(const std::string& path);
BASALT_EXPORT std::string a_GetDocumentPath();
// True when `relative` (either separator) stays inside its folder: no empty, "." or ".."
// component, no leading separator, no drive letter.
BASALT_EXPORT bool a_IsSafeRelativePath(const std::string& relative);

// ---- bit sets and 'u' lists -----------------------------------------------------------------
BASALT_EXPORT int getonebit(const void* set, int bit);
BASALT_EXPORT void setonebit(void* set, int bit, int value);
// First set bit at or after `start`, -1 when none.
BASALT_EXPORT int findbitset(const void* set, int nbits, int start);
// Writes the set bits as ascending numbers joined by ','; `base` is the number written for bit 0.
BASALT_EXPORT std::string print_list_based_char(const void* set, int nbits, int base, char form);
// Reads numbers and "a-b" ranges separated by ',', ';' or blanks; "NONE" or empty = empty set;
// numbers outside the range are ignored. Returns the number of bits set.
BASALT_EXPORT int put_list_based_char(const char* text, void* set, int nbits, int base, char form);

// ---- modules --------------------------------------------------------------------------------
class CModule;
// Loads every module (*.so) of the folder below the program folder; returns how many loaded.
BASALT_EXPORT int a_LoadLibrarys(const char* folder);
BASALT_EXPORT CModule* a_GetModule(int i);                    // null after the last
BASALT_EXPORT CModule* a_GetModuleByName(const char* title);  // by file title, any case
BASALT_EXPORT FNCALLBACK a_GetModuleCallback(CModule* module);
BASALT_EXPORT std::string a_GetModuleTitle(CModule* module);
BASALT_EXPORT std::string a_GetModulePath(CModule* module);
// Calls every module's fnCallback; nonzero when at least one answered nonzero.
BASALT_EXPORT LRESULT a_BroadcastModules(UINT message, HOSTINFO* root, intptr_t parameter);
// The same with a text (a path) as the parameter.
BASALT_EXPORT LRESULT a_BroadcastModulesText(UINT message, HOSTINFO* root, const char* text);
// Calls a module's fnCallback with the address of `data` (a record the module may fill in, or an
// object) as its parameter; 0 without a callback.
BASALT_EXPORT LRESULT a_CallModule(FNCALLBACK callback, UINT message, HOSTINFO* object, const void* data);
BASALT_EXPORT void* a_Alloc(size_t bytes);
BASALT_EXPORT void a_Free(void* pointer, const char* tag, int);
BASALT_EXPORT void a_UnloadLibrarys();

// ---- window classes and creation from lines -------------------------------------------------
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;  // the parent HOSTINFO*
    HWND hwndParent = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string name;
    std::string className;
};
using WINDOWFACTORY = HWND (*)(const CREATESTRUCT& cs);
// Registers a class by name; during a_LoadLibrarys the class belongs to the loading module.
BASALT_EXPORT BOOL a_RegisterWindowClass(const char* className, WINDOWFACTORY factory);
BASALT_EXPORT BOOL a_UnregisterWindowClass(const char* className);
BASALT_EXPORT CModule* a_GetClassModule(const char* className);
BASALT_EXPORT HWND a_CreateWindow(const CREATESTRUCT& cs);
// control= definition: extended style (hex), class, "name", style (hex), x,y,wxh.
BASALT_EXPORT HWND a_CreateControl(int mode, HOSTINFO* root, HWND parentWindow, const char* definition);
// mfccontrol= definition: module, class, "name", x,y,wxh; the module's fnCallback(9) makes the window.
BASALT_EXPORT HWND a_CreateMFCControl(int mode, HOSTINFO* root, HWND parentWindow, const char* definition);

// ---- menus ----------------------------------------------------------------------------------
// `menu` is a menu bar or a popup menu. `path` names popups by their text, '*' between nested popups;
// `item` is the entry's text. Texts are Windows-1252 bytes and match without regard to case and
// to '&' accelerators ("&Tools" is "tools"). An entry's QAction carries its command id as data.
constexpr size_t MENU_TEXT_LIMIT = 255;  // characters of one popup or entry text
BASALT_EXPORT UINT a_FindMenuItem(KeloMenu menu, const char* path, const char* item);
// Creates the missing popups; an entry of that text that exists takes the id instead of a second
// one being added. FALSE (traced) for no menu, an empty text, a text over the limit or id 0.
BASALT_EXPORT BOOL a_AddMenuItem(KeloMenu menu, UINT id, const char* path, const char* item);
// Removes the entry, and the popups on its path that a_AddMenuItem made and that are empty now.
BASALT_EXPORT BOOL a_RemoveMenuItem(KeloMenu menu, const char* path, const char* item);
// ---- templates ------------------------------------------------------------------------------
// A template is a named factory for a window: a tool window, a dialog or an object's window. The
// factory gets lpCreateParams = the root, hwndParent, name = the title or object name, x and y,
// className = the template's name. Names come from lines: they are looked up here only.
using TEMPLATEFACTORY = HWND (*)(const CREATESTRUCT& cs);
BASALT_EXPORT BOOL a_RegisterTemplate(const char* name, TEMPLATEFACTORY factory);
BASALT_EXPORT BOOL a_UnregisterTemplate(const char* name);
// "<name> \"<title>\"" (the title may be left out): the window, not shown, or null (traced). A
// window that has an object is entered in the root's table under the title.
BASALT_EXPORT HWND a_LoadTemplate(HOSTINFO* root, const char* definition);
// "<name> \"<object name>\" x,y [word]": a hidden child of the root's window at x,y whose object
// is entered in the root's table under that name (or a free one like it); null (traced) when the
// template is unknown or the definition malformed. A window without an object stays visible.
BASALT_EXPORT HWND a_ImportTemplate(int mode, HOSTINFO* root, const char* definition);
// A dialog is a template too, defined as for a_LoadTemplate; the window is not shown.
BASALT_EXPORT HWND a_CreateDialog(int mode, HOSTINFO* root, const char* definition);
// Copies a saved user control (its definition file, full path, and the picture folder of the
// same title beside it) into "User Controls" of the project's temporary folder, so it travels
// with the project. Links are not followed. The definition is held to the bound of text, its
// pictures to PICTURE_READ_BOUND each and USER_CONTROL_PICTURES_BOUND together; a definition
// that can not be copied takes its pictures with it. Always null: the control's lines make its
// windows.
BASALT_EXPORT HWND a_AddUserControl(HWND window, const char* path);
// The same with the definition already open on `fd` (a plain file; `path` names it): the copy is
// made from the descriptor, whatever `path` holds by then, and leaves its offset as it is.
BASALT_EXPORT HWND a_AddUserControl(HWND window, const char* path, int fd);

// ---- drawing --------------------------------------------------------------------------------
// Pictures larger than this (width times height from the file's header) are refused unread.
constexpr int64_t BITMAP_PIXEL_LIMIT = 64LL * 1024 * 1024;
// The picture reader reads no more of a file than twice the bytes of the largest picture accepted
// (four bytes a pixel).
constexpr uint64_t PICTURE_READ_BOUND = uint64_t(BITMAP_PIXEL_LIMIT) * 4 * 2;
// All pictures of one user control together (see docs/decisions.md).
constexpr uint64_t USER_CONTROL_PICTURES_BOUND = PICTURE_READ_BOUND;
// The shared picture of a file below the program folder (Windows form), read from the file opened
// on first use; every call adds a reference under its name. Every name of one file (its spellings,
// hard and symbolic links) shares one picture, and a new file at the name is read anew. Null
// (traced) for a missing, unreadable or oversized picture.
BASALT_EXPORT KeloBitmap* a_GetBitmap3(const char* path);
// Releases one reference taken under that name; the picture goes with its last. Where the name's
// references found different files (one was replaced meanwhile), they go together with its last.
BASALT_EXPORT void a_UnregisterBitmap3(const char* path);
// A font is shared by its description "face,points" with ",bold" and ",italic" as wanted; null
// (traced) for a description without face or size. Fonts live until the program ends.
using HFONT = const QFont*;
BASALT_EXPORT HFONT a_GetFont(const char* description);
// The description of a font, as a_GetFont takes it; empty for null.
BASALT_EXPORT std::string a_GetFontString(HFONT font);
// The framework's brushes: 1 edit fields, 2 dialogs, 3 title labels; null for another number.
BASALT_EXPORT const QBrush* a_GetObject(int n);
// The edit mark: a one-pixel frame of this colour just inside a rectangle.
constexpr uint32_t SELECTION_FRAME_COLOR = 0xFFFF0000;
BASALT_EXPORT void a_DrawSelectionFrame(QPainter& dc, const QRect& rect);
// The edit mark over the object's client area (its window's, else its rectangle's size at 0,0)
// while the object is selected for editing; nothing otherwise.
BASALT_EXPORT void a_DrawSelection(HOSTINFO* object, QPainter& dc);
// Makes the first dropped local file that the picture reader takes the object's bitmap through
// the line "bitmap=<name>" (OnLoad code 0), the name relative to the program folder when the
// file lies below it, else absolute. FALSE (traced) when no file is usable or the line is
// refused. Dropped files are only read, never opened with a program.
BASALT_EXPORT BOOL a_DropBitmap(HOSTINFO* object, const QMimeData* drop);
// Files dropped on an object's window, as a_DropFiles hands them to the root's window.
struct DROPFILESINFO {
    std::vector<std::string> files;  // local paths, in the order of the drop
    POINT point;                     // the drop point in the root window's coordinates
    BOOL shift = FALSE;              // Shift was held
};
// Hands the local files of a drop on `own` to the root's window as WM_DROPFILES, at the drop's
// point in that window, so that the page takes them as dropped there. The answer is the root
// window's; FALSE (traced) without windows or local files.
BASALT_EXPORT BOOL a_DropFiles(HWND root, const QDropEvent* drop, HWND own);

// ---- dialogs --------------------------------------------------------------------------------
// The property dialog of `object`: a modeless window titled with its name listing its rows
// (OnSaveToListCtrl); a value edited in place runs as "keyword=value" through OnLoad(0, ...).
// It follows WM_APP+4 from the object and, when closed, clears the object's m_hPropertyWnd if
// that still names it. Mode 0 leaves it hidden, mode 1 shows it at the cursor. The window is
// stored in object->m_hPropertyWnd and returned; null (traced) without an object.
BASALT_EXPORT HWND a_PropertyDlg(int mode, HOSTINFO* root, HOSTINFO* object);
// The connection dialog of an object with a window: its connected names and the root table's
// other objects; OK sends "*connection=<names>" as WM_APP+1 to the object's window. Mode 1 shows
// it at the cursor, mode 0 leaves it hidden. Null (traced) without an object window.
BASALT_EXPORT HWND a_ConnectionDlg(int mode, HOSTINFO* root, HOSTINFO* object);
// The list of the root table's objects (name, window class) titled `caption`; a double click opens
// an object's property dialog. Modes as above; null (traced) without a root.
BASALT_EXPORT HWND a_ObjectDlg2(int mode, HOSTINFO* root, const char* caption);

// ---- choosers, edit keys, connections -------------------------------------------------------
// What a chooser asks: the current value as text (a colour "0x00bbggrr", a font description as
// a_GetFont takes it, a picture's file name) and, for a picture, the names offered.
enum class ChooserKind { Color, Font, Picture };
struct CHOOSERREQUEST {
    ChooserKind kind;
    std::string current;
    std::vector<std::string> choices;
};
// (request) -> the chosen text, or nothing when cancelled. Returns the handler it replaces; an
// empty handler restores the choosers on the screen.
using CHOOSERHANDLER = std::function<std::optional<std::string>(const CHOOSERREQUEST& request)>;
BASALT_EXPORT CHOOSERHANDLER a_SetChooserHandler(CHOOSERHANDLER handler);
// Lets the user choose a colour, starting from *color; TRUE (the colour stored) when chosen.
BASALT_EXPORT BOOL a_PopupChooseColor(HWND owner, COLORREF* color);
// Lets the user choose a font, starting from `current`; TRUE with its description when chosen.
BASALT_EXPORT BOOL a_PopupChooseFont(HWND owner, HFONT current, std::string& chosen);
// Offers the pictures of `folder` (below the program folder) whose names begin with `prefix`;
// popup->szText names the current one. TRUE when the view ran; popup->nResult is 1 and szText
// holds "folder\name" when one was chosen. The mode is kept for callers (1: at the cursor).
BASALT_EXPORT BOOL a_PopupBitmapView(POPUPSTRUCT* popup, const char* folder, const char* prefix, int mode);
// Notification codes of WM_COMMAND from a subclassed edit.
constexpr UINT EDIT_NOTIFY_ENTER = 13;
constexpr UINT EDIT_NOTIFY_ESCAPE = 27;
// Enter and Escape in a one-line edit go to its dialog (the edit's top-level window, answering
// the object protocol) as WM_COMMAND: the edit's id (its object name as a number) in the low
// word, 13 or 27 in the high word, the edit as lParam. FALSE (traced) for another kind of window.
BASALT_EXPORT BOOL a_SubclassEditControl(HWND edit);
// TRUE when the object's connections name `other`: as a whole, or "other.keyword" (with
// `keyword` null: for any keyword).
BASALT_EXPORT BOOL a_IsConnected(HOSTINFO* object, HOSTINFO* other, const char* keyword);

// ---- list drag ----------------------------------------------------------------------------
// Starts dragging the selected rows of a list view (QListWidget, QTreeWidget, ...): their texts
// follow the cursor in a small window and the list holds the mouse. FALSE for no list or no
// selected row. One drag at a time: a new one ends the previous.
BASALT_EXPORT BOOL a_BeginDragList(HWND list);
// While a drag from this list is under way: moves its image to the cursor and returns it; null
// otherwise.
BASALT_EXPORT HWND a_DragMoveList(HWND list);
// Ends the drag from this list; TRUE when one was under way.
BASALT_EXPORT BOOL a_EndDragList(HWND list);

// ---- trace ----------------------------------------------------------------------------------
// A sink sees every TRACE line (window null) and every EDITTRACE line (with its window).
using TRACESINK = std::function<void(HWND window, const std::string& text)>;
BASALT_EXPORT void a_SetTraceSink(TRACESINK sink);
// TRACE lines go to the standard error with KELONET_TRACE=1; EDITTRACE lines (the trace windows'
// text: the log pane's lines) go there then too, and also while this is on, for a program whose
// windows nobody sees. Each call is one line there, ended by a newline.
BASALT_EXPORT void a_SetEditTraceToStderr(bool on);
BASALT_EXPORT void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
BASALT_EXPORT void EDITTRACE(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- request lists --------------------------------------------------------------------------
// Where a request was delivered last, as a_SendRequest keeps it on the user-interface thread:
// the object the path gave in the root's table while that table keeps its stamp, and that
// object's window. The keyword's row is asked of the object on every request.
struct REQUESTTARGET {
    const HOSTINFO* root = nullptr;
    const CHashTable<HOSTINFO*>* table = nullptr;
    uint64_t stamp = 0;
    HOSTINFO* object = nullptr;
    WindowTarget window;
};
struct REQUESTENTRY {
    REQUESTENTRY() = default;
    REQUESTENTRY(std::string path, std::string parameter) : object(std::move(path)), keyword(std::move(parameter)) {}

    std::string object;   // connected object's path
    std::string keyword;  // its parameter
    REQUESTTARGET last;   // blank until the first delivery
};
using CRequestList = std::vector<REQUESTENTRY>;
// One request per connected object and parameter name; a connection "Obj.keyword" names its
// own parameter. Returns the number of requests.
BASALT_EXPORT int a_BuildRequestList(HOSTINFO* object, const CStringList& names, const CStringList& connections,
                                     CRequestList& list);
// Delivers operation 1 or 2 with the value to each request's object (looked up again whenever
// the object table changed, so a deleted object is skipped); nonzero when a value was delivered.
// `result` gets the count.
BASALT_EXPORT int a_SendRequest(HOSTINFO* object, CRequestList& list, UINT operation, UINT type, void* value,
                                long* result);
BASALT_EXPORT void a_EmptyRequestList(CRequestList& list);
BASALT_EXPORT void a_EmptyStringList(CStringList& list);
// Apply a connection= or function= value (comma list) and rebuild the requests.
BASALT_EXPORT int a_ConnectionChanged(const char* text, HOSTINFO* object, CStringList& names,
                                      CStringList& connections, CRequestList& requests);
BASALT_EXPORT int a_FunctionChanged(const char* text, HOSTINFO* object, CStringList& names,
                                    CStringList& connections, CRequestList& requests);

// ---- file output ----------------------------------------------------------------------------
// Writes text to a file handle (FILE*) as OnSave receives it.
BASALT_EXPORT BOOL a_WriteText(HANDLE file, const std::string& text);
// Has the object write its lines to the file through its OnSave slot, whose `long` carries the
// handle; returns the object's answer, 0 without an object. a_SendSave asks a window (WM_APP+2).
BASALT_EXPORT long a_SaveObject(HOSTINFO* object, HANDLE file, UINT saveCode = 0);
BASALT_EXPORT LRESULT a_SendSave(HWND window, HANDLE file, UINT saveCode = 0);
// The file an OnSave slot or a WM_APP+2 received.
BASALT_EXPORT HANDLE a_SaveFile(intptr_t file);

// ---- tick count ------------------------------------------------------------------------------
// Milliseconds as an unsigned 32-bit count that wraps after about 49.7 days; compare ticks by
// their difference (`a_GetTickCount() - start >= interval`), which stays right across the wrap.
// Safe from any thread.
BASALT_EXPORT uint32_t a_GetTickCount();
// Where the count comes from: the steady clock unless a test sets its own source. Returns the
// source it replaces; an empty function puts the steady clock back.
using TICKSOURCE = std::function<uint32_t()>;
BASALT_EXPORT TICKSOURCE a_SetTickSource(TICKSOURCE source);

// ---- window timers ---------------------------------------------------------------------------
// Timers of a window, each with its own id and period, on the user-interface thread. A timer is
// due when its period has passed on a_GetTickCount since it was set or last ran (so a test's tick
// source drives it); a pass runs every due timer once, with no catching up on missed periods. The
// framework runs the passes from the event loop; a test runs one with a_RunWindowTimers. A timer
// with a procedure calls it, one without sends WM_TIMER (wParam the id) to its window. A window's
// timers end with the window.
using WINDOWTIMERPROC = std::function<void(HWND window, uintptr_t id)>;
// Starts the timer, or restarts it with the new period and procedure when the window has one of
// that id. Answers the id; 0 without a window or off the user-interface thread (traced).
BASALT_EXPORT uintptr_t a_SetTimer(HWND window, uintptr_t id, UINT period, WINDOWTIMERPROC proc = {});
// FALSE when the window has no timer of that id.
BASALT_EXPORT BOOL a_KillTimer(HWND window, uintptr_t id);
BASALT_EXPORT bool a_HasTimer(HWND window, uintptr_t id);
// Runs the timers due now; answers how many ran.
BASALT_EXPORT int a_RunWindowTimers();

// ---- ranges, local time and top-level windows ------------------------------------------------
// The value limited to low..high.
BASALT_EXPORT int a_CheckIntRange(int value, int low, int high);
// The local date and time, broken down as the C library does (tm_yday 0 for 1 January, tm_wday 0
// for Sunday), from the system clock or the source a test sets. Safe from any thread.
BASALT_EXPORT std::tm a_GetLocalTime();
// Where the time comes from (seconds since the epoch): the system clock unless a test sets its
// own source. Returns the source it replaces; an empty function puts the system clock back.
using TIMESOURCE = std::function<std::time_t()>;
BASALT_EXPORT TIMESOURCE a_SetTimeSource(TIMESOURCE source);
// The top-level window of that window class whose title is `title`; null when there is none.
BASALT_EXPORT HWND a_FindTopLevelWindow(const char* className, const char* title);

// ---- child windows ---------------------------------------------------------------------------
// Destroys the direct children of the window that answer the object protocol (object windows),
// so their objects leave the tree before the window's own; other children stay. Answers how many
// went.
BASALT_EXPORT int a_DestroyChildWindows(HWND window);

// ---- idle service and shutdown --------------------------------------------------------------
// Sends WM_TIMER to every object of the root's table whose timer interval has elapsed.
BASALT_EXPORT void a_OnIdle(HOSTINFO* root, HOSTINFO* root2, int activeLayer, int reserved);
// Timer intervals are measured on a_GetTickCount.
BASALT_EXPORT void a_CleanUp();
