/*
 * Implements the base object: construction, a field-by-field copy, a bounded name setter, and
 * default bodies for every virtual slot. The copy constructor zeroes the bit flags and then hands
 * over to the assignment operator, which copies each field in turn. The copy therefore carries the
 * original's handles, parent pointer and framework word. A copied m_dwReserved176 still names the
 * original's idle-timer node, and the idle queue's check of that node's object rejects it. The
 * default slot bodies answer 0 or nullptr, except OnGetUserfriendlyName, which answers the name
 * and 1; a subclass overrides only the slots it handles.
 */
#include "HOSTINFO.h"

#include "basalt.h"

#include <cstring>

// The bit flags have no in-class initializers, so they are zeroed here; every other field takes
// its default from the header.
HOSTINFO::HOSTINFO()
    : m_bModified(0), m_bFlag1(0), m_bFlag2(0), m_bFlag3(0), m_bAutoOnline(0)
{
}

// The copy keeps its own virtual table; every field, the two lists included, is copied.
HOSTINFO::HOSTINFO(const HOSTINFO& other)
    : m_bModified(0), m_bFlag1(0), m_bFlag2(0), m_bFlag3(0), m_bAutoOnline(0)
{
    *this = other;
}

HOSTINFO& HOSTINFO::operator=(const HOSTINFO& other)
{
    if (this == &other)
        return *this;
    m_hWnd = other.m_hWnd;
    m_rcPosition = other.m_rcPosition;
    m_dwReserved24 = other.m_dwReserved24;
    m_wType = other.m_wType;
    m_wReserved30 = other.m_wReserved30;
    m_dwLayers = other.m_dwLayers;
    m_nEditMark = other.m_nEditMark;
    m_bModified = other.m_bModified;
    m_bFlag1 = other.m_bFlag1;
    m_bFlag2 = other.m_bFlag2;
    m_bFlag3 = other.m_bFlag3;
    m_bAutoOnline = other.m_bAutoOnline;
    m_hPropertyWnd = other.m_hPropertyWnd;
    // The whole fixed buffer is copied, bytes past the terminator included, so the copy's name
    // ends exactly where the original's does.
    memcpy(m_szName, other.m_szName, sizeof m_szName);
    m_dwPlacedKind = other.m_dwPlacedKind;
    m_dwReserved176 = other.m_dwReserved176;
    m_pfnLog = other.m_pfnLog;
    m_dwTimer = other.m_dwTimer;
    m_hLogFile = other.m_hLogFile;
    m_dwNewLogText = other.m_dwNewLogText;
    m_hTraceWnd = other.m_hTraceWnd;
    m_hInvalidateWnd = other.m_hInvalidateWnd;
    m_hToolTipWnd = other.m_hToolTipWnd;
    m_background = other.m_background;
    m_hDatabase = other.m_hDatabase;
    m_pParent = other.m_pParent;
    // The two lists are deep-copied by vector assignment. Handles and pointers are only copied as
    // values, so both objects refer to the same windows, parent, log file and database.
    m_strings = other.m_strings;
    m_connections = other.m_connections;
    return *this;
}

void HOSTINFO::SetName(const char* name)
{
    // A null name clears the name rather than leaving the old one.
    if (!name) {
        TRACE("SetName: no name given\n");
        m_szName[0] = '\0';
        return;
    }
    size_t length = strlen(name);
    // A name of 128 bytes or more is cut to its first 127 bytes plus the terminator; the trace
    // shows at most 60 of its characters.
    if (length >= sizeof m_szName) {
        TRACE("SetName: name cut to %zu characters: %.60s...\n", sizeof m_szName - 1, name);
        length = sizeof m_szName - 1;
    }
    memcpy(m_szName, name, length);
    m_szName[length] = '\0';
}

// Default bodies: nothing is handled unless a class overrides the slot.
bool HOSTINFO::HasHostinfoTable() { return false; }
CHashTable<HOSTINFO*>* HOSTINFO::GetHostinfoTable() { return nullptr; }
long HOSTINFO::OnLoad(UINT, long) { return 0; }
long HOSTINFO::OnSave(UINT, long) { return 0; }
long HOSTINFO::OnSaveToListCtrl(UINT, long) { return 0; }
long HOSTINFO::OnTimer(UINT, long) { return 0; }
long HOSTINFO::OnMessage(UINT, long) { return 0; }
long HOSTINFO::OnSystem(UINT, long) { return 0; }
long HOSTINFO::OnGet(char*, int*) { return 0; }
long HOSTINFO::OnGet(char*, float*) { return 0; }
long HOSTINFO::OnGet(char*, char*) { return 0; }
long HOSTINFO::OnGet(const char*, std::string&, int*) { return 0; }
long HOSTINFO::OnSet(char*, int*) { return 0; }
long HOSTINFO::OnSet(char*, float*) { return 0; }
long HOSTINFO::OnSet(char*, char*) { return 0; }
long HOSTINFO::OnSet(const char*, std::string&, int*) { return 0; }
long HOSTINFO::OnUpdate(UINT, long) { return 0; }
long HOSTINFO::OnConnectSource(UINT, long) { return 0; }
long HOSTINFO::OnConnectTarget(UINT, long) { return 0; }
long HOSTINFO::OnChangeAddress(UINT, long) { return 0; }
long HOSTINFO::OnDisconnectSource(UINT, long) { return 0; }
long HOSTINFO::OnGetHostinfo(UINT, long) { return 0; }
long HOSTINFO::OnGetTooltip(UINT, long) { return 0; }
long HOSTINFO::OnGetActiveLayer(UINT, long) { return 0; }
long HOSTINFO::OnData(UINT, long) { return 0; }
long HOSTINFO::OnIsAlive(UINT, long) { return 0; }
long HOSTINFO::OnInterfaceworking(UINT, long) { return 0; }
long HOSTINFO::OnGetKeywords(UINT, long) { return 0; }
long HOSTINFO::OnGetDatatype(UINT, long) { return 0; }

long HOSTINFO::OnGetUserfriendlyName(std::string& name)
{
    // strnlen keeps the read within the 128-byte buffer. Unlike the other defaults, this slot
    // answers 1.
    name.assign(m_szName, strnlen(m_szName, sizeof m_szName));
    return 1;
}

long HOSTINFO::OnGetPropertydlg(UINT, long) { return 0; }
long HOSTINFO::OnGetContextMenu(UINT, long) { return 0; }
long HOSTINFO::OnSetContextMenu(UINT, long) { return 0; }
long HOSTINFO::OnCaller(UINT, long) { return 0; }
long HOSTINFO::OnGetKeywords_Vexo(UINT, long) { return 0; }
long HOSTINFO::OnGetKeywords_Urvo(UINT, long) { return 0; }
long HOSTINFO::OnRequestList(UINT, long) { return 0; }
long HOSTINFO::OnDataInBuffer(UINT, long) { return 0; }
