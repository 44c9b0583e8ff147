#pragma once
// The base class of every object and the records that cross module boundaries.
// Field order, the virtual slot order and the copy semantics are a contract between the program,
// the framework and the plug-ins: one header, one compiler, same order. Never reorder.

#include "CHashTable.h"
#include "TimerInterval.h"
#include "basalt_export.h"
#include "wintypes.h"

#include <string>
#include <vector>

class HOSTINFO;

using CStringList = std::vector<std::string>;

// Event-log entry stored in the root object (nine columns of the event table).
using LOGFUNCTION = int (*)(long timestamp, int messageId, const char* device, const char* text, int level,
                            const char* facility, int userData1, int userData2, const char* userData3);

// The framework's cached background of an object: eight words copied memberwise.
struct cBackground {
    uint32_t words[8] = {};
};

// Sizes of the fixed text fields.
constexpr size_t HOSTINFO_NAME_SIZE = 128;
constexpr size_t REQUEST_TEXT_SIZE = 4096;

class BASALT_EXPORT HOSTINFO {
public:
    HOSTINFO();
    HOSTINFO(const HOSTINFO& other);
    HOSTINFO& operator=(const HOSTINFO& other);
    // No virtual destructor by contract: an object deletes itself through its own operation.
    ~HOSTINFO() = default;

    // Slots 0..37, in this order.
    virtual bool HasHostinfoTable();                                 // 0
    virtual CHashTable<HOSTINFO*>* GetHostinfoTable();               // 1
    virtual long OnLoad(UINT code, long line);                       // 2
    virtual long OnSave(UINT saveCode, long file);                   // 3
    virtual long OnSaveToListCtrl(UINT code, long listView);         // 4
    virtual long OnTimer(UINT code, long param);                     // 5
    virtual long OnMessage(UINT code, long request);                 // 6
    virtual long OnSystem(UINT code, long param);                    // 7
    virtual long OnGet(char* keyword, int* value);                   // 8
    virtual long OnGet(char* keyword, float* value);                 // 9
    virtual long OnGet(char* keyword, char* value);                  // 10
    virtual long OnGet(const char* keyword, std::string& value, int* n);  // 11
    virtual long OnSet(char* keyword, int* value);                   // 12
    virtual long OnSet(char* keyword, float* value);                 // 13
    virtual long OnSet(char* keyword, char* value);                  // 14
    virtual long OnSet(const char* keyword, std::string& value, int* n);  // 15
    virtual long OnUpdate(UINT code, long param);                    // 16
    virtual long OnConnectSource(UINT code, long param);             // 17
    virtual long OnConnectTarget(UINT code, long param);             // 18
    virtual long OnChangeAddress(UINT code, long param);             // 19
    virtual long OnDisconnectSource(UINT code, long param);          // 20
    virtual long OnGetHostinfo(UINT code, long param);               // 21
    virtual long OnGetTooltip(UINT code, long param);                // 22
    virtual long OnGetActiveLayer(UINT code, long param);            // 23
    virtual long OnData(UINT code, long param);                      // 24
    virtual long OnIsAlive(UINT code, long param);                   // 25
    virtual long OnInterfaceworking(UINT code, long param);          // 26
    virtual long OnGetKeywords(UINT code, long param);               // 27
    virtual long OnGetDatatype(UINT code, long param);               // 28
    virtual long OnGetUserfriendlyName(std::string& name);           // 29
    virtual long OnGetPropertydlg(UINT code, long param);            // 30
    virtual long OnGetContextMenu(UINT code, long param);            // 31
    virtual long OnSetContextMenu(UINT code, long param);            // 32
    virtual long OnCaller(UINT code, long param);                    // 33
    virtual long OnGetKeywords_Vexo(UINT code, long param);          // 34
    virtual long OnGetKeywords_Urvo(UINT code, long param);          // 35
    virtual long OnRequestList(UINT code, long param);               // 36
    virtual long OnDataInBuffer(UINT code, long param);              // 37

    // Name helpers: the name field is bounded; longer names are cut and traced.
    const char* GetName() const { return m_szName; }
    void SetName(const char* name);

    HWND m_hWnd = nullptr;                 // the object's own window; 0 for drawn-only objects
    RECT m_rcPosition;                     // on the parent's page, logical coordinates
    uint32_t m_dwReserved24 = 0;
    uint16_t m_wType = 0;                  // 1 bitmap object, 3 EQ-curve/curve-fit displays
    uint16_t m_wReserved30 = 0;
    uint32_t m_dwLayers = 0;               // bit n-1 = layer n
    int16_t m_nEditMark = 0;               // 1 while selected for editing in the view
    int16_t m_bModified : 1;               // flag 0
    int16_t m_bFlag1 : 1;
    int16_t m_bFlag2 : 1;
    int16_t m_bFlag3 : 1;
    int16_t m_bAutoOnline : 1;             // flag 4, root only
    HWND m_hPropertyWnd = nullptr;         // told of value changes (WM_APP+4)
    char m_szName[HOSTINFO_NAME_SIZE] = {};
    uint32_t m_dwPlacedKind = 0;           // 1 bitmap object, 2 textbox object
    uint32_t m_dwReserved176 = 0;          // the framework's: the object's place in the idle timers
    LOGFUNCTION m_pfnLog = nullptr;        // root: the event-log entry
    TimerInterval m_dwTimer = 0;           // timer interval in ms
    HANDLE m_hLogFile = nullptr;           // root: the project's temporary log file
    uint32_t m_dwNewLogText = 0;           // root: new text in that log file
    HWND m_hTraceWnd = nullptr;            // where load errors are written
    HWND m_hInvalidateWnd = nullptr;       // window to invalidate on change
    HWND m_hToolTipWnd = nullptr;
    cBackground m_background;
    HANDLE m_hDatabase = nullptr;          // root: the open event-log database
    HOSTINFO* m_pParent = nullptr;
    CStringList m_strings;                 // parameter names of a control
    CStringList m_connections;             // names of connected objects
};

// Request operations and data types.
constexpr uint32_t REQ_GET = 1;
constexpr uint32_t REQ_SET = 2;
constexpr uint32_t REQ_FIND = 4;
constexpr uint32_t TYPE_INT = 5;
constexpr uint32_t TYPE_FLOAT = 9;
constexpr uint32_t TYPE_TEXT = 11;
constexpr uint32_t TYPE_SAMPLES = 37;

struct REQUESTITEM {
    uint32_t dwOperation = 0;   // 1 get, 2 set, 4 find keyword
    uint32_t dwIndex = 0;       // keyword row; 0 = none
    uint32_t dwType = 0;        // 5 int, 9 float, 11 text (4096-byte buffer), 37 samples
    uint32_t dwLoadCode = 0;    // 1 = from a file being loaded
    void* pValue = nullptr;     // the value; for operation 4 the keyword text
    const char* pKeyword = nullptr;
    uint32_t dwReserved = 0;
};

// Keyword-table flags.
constexpr uint32_t KW_COMMAND = 0;
constexpr uint32_t KW_SAVED = 0x2000;
constexpr uint32_t KW_INFO = 0x4000;
constexpr uint32_t KW_RUNTIME = 0x8000;

template <class T>
struct KEYWORDENTRY_T {
    const char* keyword;
    BOOL (*handler)(REQUESTITEM* request, T* object);
    uint32_t flags;
};
using KEYWORDENTRY = KEYWORDENTRY_T<HOSTINFO>;

// Binary search over a table sorted by strcmp whose row 0 is a dummy; `rows` counts row 0 and
// the keyword rows, not the terminating row. Returns 0 when the key is absent.
template <class T>
int FindKeywordRow(const KEYWORDENTRY_T<T>* table, int rows, const char* key)
{
    int n = rows;
    int low = 0;
    while (n != 0) {
        low += n / 2;
        int c = strcmp(table[low].keyword, key);
        if (c == 0)
            return low;
        if (c > 0) {
            low -= n / 2;
            n /= 2;
        } else {
            low += 1;
            n = n - n / 2 - 1;
        }
    }
    return 0;
}

constexpr size_t POPUP_TEXT_SIZE = 128;

struct POPUPSTRUCT {
    HWND hOwner = nullptr;
    char szText[POPUP_TEXT_SIZE] = {};
    RECT rcField;
    uint32_t dwReserved1 = 0;
    uint32_t dwReserved2 = 0;
    int nResult = 0;  // 1 = accepted
};

struct ModuleCommandParam {
    HOSTINFO* pRoot = nullptr;
    char* pArguments = nullptr;
};

constexpr size_t DROPCONTROL_CLASS_SIZE = 64;

struct DropControlParam {
    uint32_t dwSize = sizeof(DropControlParam);
    char szClass[DROPCONTROL_CLASS_SIZE] = {};
    uint32_t dwCount = 0;         // out
    HWND* phWindows = nullptr;    // out, allocated with a_Alloc, freed with a_Free
};

// Notifications from the object tree through OnSystem; the parameter is the other object.
enum ObjectSystemCode : UINT {
    SYSTEM_CONNECTION = 5,      // a connection event: rebind if connected to the object
    SYSTEM_OBJECT_ADDED = 6,    // an object entered the root's table
    SYSTEM_OBJECT_REMOVED = 7,  // an object left the table: drop every pointer to it
};

// The messages the host sends a module's plug-in entry. The numbers are the binary protocol
// between the program and its modules; a module answers 0 to a message it does not handle.
enum ModuleMessage : UINT {
    MODULE_CREATE = 1,               // create objects: ModuleCommandParam ("create") or DropControlParam
    MODULE_CREATE_WINDOW = 9,        // the window of the object named by the parameter; answers it
    MODULE_MENU_PROPERTIES = 10,     // the context menu's "Modify Properties" for the object given
    MODULE_CATALOGUE_CONTROLS = 11,  // write the module's entries into the controls catalogue file
    MODULE_CATALOGUE_DEVICES = 12,   // write them into the devices and interfaces catalogue file
    MODULE_VERSION = 13,             // answers the module's static version text
    MODULE_PROPERTIES = 14,          // the property command for the object given
    MODULE_ONLINE = 15,              // go online (parameter 1) or offline (parameter 8)
    MODULE_CONFIG = 16,              // the "config" command: ModuleCommandParam
};

// Plug-in entry exported by every module.
using FNCALLBACK = LRESULT (*)(UINT message, HOSTINFO* object, intptr_t parameter);

// One row of a module's message table: the message and what answers it.
struct ModuleMessageHandler {
    UINT message;
    LRESULT (*handle)(HOSTINFO* object, intptr_t parameter);
};

// A plug-in entry's answer from its message table: 0 for a message the table does not hold.
template <size_t N>
LRESULT DispatchModuleMessage(const ModuleMessageHandler (&table)[N], UINT message, HOSTINFO* object,
                              intptr_t parameter)
{
    for (const ModuleMessageHandler& handler : table) {
        if (handler.message == message)
            return handler.handle(object, parameter);
    }
    return 0;
}
