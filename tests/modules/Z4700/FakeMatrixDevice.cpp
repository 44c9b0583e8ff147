/*
 * Stands in for a matrix device in tests: a hidden widget entered in the host object tree, which
 * answers window messages by sending each to its handler. Every answer comes from, and every
 * record goes into, one probe shared by all devices and keyed by the device's name. The probe
 * outlives the devices, so a test can read it after they are gone. Station registrations and
 * configuration reads become events. Parameters are kept as texts, found by row, and converted
 * when a request asks for a number.
 */
#include "FakeMatrixDevice.h"

#include "../ModuleObjectSupport.h"
#include "VexoDeviceLink.h"
#include "VexoKeywordQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FakeMatrixDevice::FakeMatrixDevice(const CREATESTRUCT& cs) : QWidget(cs.hwndParent), CObjectWindow(this)
{
    // lpCreateParams carries the parent object. The root is told of the new device only if adding
    // it to the parent succeeds.
    auto* parent = static_cast<HOSTINFO*>(cs.lpCreateParams);
    SetName(cs.name.c_str());
    a_InitializeHostinfo(this, this, parent);
    if (parent && a_AddHostinfo(parent, this))
        a_HostinfoCreated(a_FindRootHostinfo(this), this);
    hide();
}

FakeMatrixDevice::~FakeMatrixDevice() { LeaveTreeAndClean(this); }

HWND FakeMatrixDevice::Create(const CREATESTRUCT& cs) { return new FakeMatrixDevice(cs); }

Z4700Probe& FakeMatrixDevice::Probe()
{
    // A function-local static: created on first use, and shared by every device in the module.
    static Z4700Probe probe;
    return probe;
}

void FakeMatrixDevice::FindEntries()
{
    // The cached pointers are reused until the name changes. They stay valid because std::map
    // nodes never move when other entries are added. operator[] creates a device's entries the
    // first time they are asked for.
    if (m_answers && m_entriesName == GetName())
        return;
    m_entriesName = GetName();
    m_answers = &Probe().answers[m_entriesName];
    m_parameters = &Probe().values[m_entriesName];
}

Z4700Answers& FakeMatrixDevice::Answers()
{
    FindEntries();
    return *m_answers;
}

Z4700Parameters& FakeMatrixDevice::Parameters()
{
    FindEntries();
    return *m_parameters;
}

LRESULT FakeMatrixDevice::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(this));
    case WM_APP_REQUEST:
        return OnMessage(0, long(lParam));
    case WM_APP_LINE:
        return OnLoad(UINT(wParam), long(lParam));
    case WM_APP_VEXO_CONFIG:
        return ReadConfiguration(lParam);
    case WM_APP_PANELKEYWORDS:
        return wParam == PANELKEYWORDS_TYPE ? PanelKeywords() : 0;
    case WM_APP_VEXO_REGISTER:
    case WM_APP_VEXO_CHANGEADDRESS:
    case WM_APP_VEXO_UNREGISTER:
    case WM_APP_VEXO_STATUS:
        return OnStation(message, wParam, lParam);
    default:
        return 0;
    }
}

LRESULT FakeMatrixDevice::OnStation(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* station = reinterpret_cast<HOSTINFO*>(lParam);
    // The station's CAN address is read from the station object itself, not from the message.
    const uint32_t address = station->m_dwReserved24;
    const Z4700Answers& answers = Answers();
    if (message == WM_APP_VEXO_STATUS) {
        // Status polls are counted but not recorded as events. An address with no status entry
        // answers 0.
        ++Probe().statusPolls;
        auto it = answers.status.find(uint32_t(wParam));
        return it == answers.status.end() ? 0 : LRESULT(it->second);
    }
    Probe().events.push_back({GetName(), message, wParam, station->GetName(), address});
    switch (message) {
    case WM_APP_VEXO_REGISTER:
        return answers.refusedAddresses.count(address) ? 0 : 1;
    case WM_APP_VEXO_CHANGEADDRESS:
        // The new address is in the high 16 bits of wParam: 0x00050000 checks address 5.
        return answers.refusedAddresses.count(uint32_t(wParam >> 16)) ? 0 : 1;
    default:
        return 0;
    }
}

LRESULT FakeMatrixDevice::ReadConfiguration(LPARAM lParam)
{
    const auto* record = reinterpret_cast<const VexoConfigRecord*>(lParam);
    // With three slots, only the first unit (type "T") present, size 4 and address 9, the text is
    // "4|T,,|9".
    std::string text = std::to_string(record->size) + "|";
    for (int slot = 0; slot < VEXO_SLOTS; ++slot) {
        const VexoFrontUnit* unit = record->units[slot];
        text += (slot ? "," : "") + (unit ? unit->typeName : std::string());
    }
    text += "|" + std::to_string(record->address);
    Probe().configs.push_back(text);
    Probe().events.push_back({GetName(), WM_APP_VEXO_CONFIG, 0, {}, record->address});
    return Answers().configAnswer;
}

// Valid until the device is asked again.
LRESULT FakeMatrixDevice::PanelKeywords()
{
    // The texts are copied into the device so that the handed-out c_str pointers stay valid until
    // the next call.
    m_panelKeywords = Answers().panelKeywords;
    if (m_panelKeywords.empty())
        return 0;
    m_panelArray.clear();
    for (const std::string& keyword : m_panelKeywords)
        m_panelArray.push_back(keyword.c_str());
    m_panelArray.push_back(nullptr);
    return reinterpret_cast<LRESULT>(m_panelArray.data());
}

// Every parameter is known; its value is a text, read as a number when asked for one.
long FakeMatrixDevice::OnMessage(UINT, long param)
{
    REQUESTITEM* request = a_RequestOf(param);
    if (!request || !request->pValue)
        return 0;
    Z4700Parameters& parameters = Parameters();
    // A find always succeeds. An unknown name is given a new row, counted from 1.
    if (request->dwOperation == REQ_FIND) {
        request->dwIndex = parameters.Row(static_cast<const char*>(request->pValue));
        return 1;
    }
    const uint32_t row = request->dwIndex;
    const std::string* key = parameters.NameOf(row);
    if (!key)
        return 0;
    const bool text = request->dwType == TYPE_TEXT;
    if (!text && request->dwType != TYPE_INT)
        return 0;
    if (request->dwOperation == REQ_SET) {
        if (Answers().refusedKeys.count(*key))
            return 0;
        parameters[*key] = text ? static_cast<const char*>(request->pValue)
                                : std::to_string(*static_cast<int*>(request->pValue));
        return 1;
    }
    if (request->dwOperation != REQ_GET)
        return 0;
    const std::string* value = parameters.Get(row);
    if (!value)
        return 0;
    if (text) {
        // Copied as it is, cut to the request's buffer.
        const size_t length = std::min(value->size(), REQUEST_TEXT_SIZE - 1);
        char* into = static_cast<char*>(request->pValue);
        memcpy(into, value->data(), length);
        into[length] = '\0';
    } else
        *static_cast<int*>(request->pValue) = int(strtol(value->c_str(), nullptr, 0));
    return 1;
}

long FakeMatrixDevice::OnLoad(UINT, long line)
{
    std::string keyword;
    std::string value;
    // "status=3:1f" sets address 3's word to 0x1f, and "refuse=5" refuses address 5. Any other
    // keyword, or a value that does not parse, answers 0.
    if (!a_GetKeyword(a_LineText(line), keyword) || !a_GetParameter(a_LineText(line), value))
        return 0;
    unsigned address = 0;
    unsigned word = 0;
    if (keyword == "status" && sscanf(value.c_str(), "%u:%x", &address, &word) == 2)
        Answers().status[address] = word;
    else if (keyword == "refuse" && sscanf(value.c_str(), "%u", &address) == 1)
        Answers().refusedAddresses.insert(address);
    else
        return 0;
    return 1;
}
