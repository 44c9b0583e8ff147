/*
 * Builds and serves the wall station's keyword table, whose rows pair a keyword with a handler
 * that answers one get or set request on a CVexoWnd. The station rows come from a fixed list. The
 * slot rows (Caption, Button and Led for slots 1..3) are generated once on first use, and their
 * keyword texts live in the same static table so the row pointers stay valid. VexoFindKeyword
 * turns a keyword into a row index, VexoCallRow runs that row's handler with its selector, and
 * VexoListedKeywords collects the rows flagged as listed.
 */
#include "VexoKeywords.h"

#include "CVexoWnd.h"
#include "PlainFile.h"
#include "VexoPanelControl.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Handlers call these only after IsGet or IsSet has checked the value type and that pValue is not
// null.
char* TextOf(REQUESTITEM* request) { return static_cast<char*>(request->pValue); }
int* IntOf(REQUESTITEM* request) { return static_cast<int*>(request->pValue); }

// All three conditions must hold; any other request makes the handler answer 0, meaning not
// handled.
bool IsGet(const REQUESTITEM* request, uint32_t type)
{
    return request->dwOperation == REQ_GET && request->dwType == type && request->pValue;
}

bool IsSet(const REQUESTITEM* request, uint32_t type)
{
    return request->dwOperation == REQ_SET && request->dwType == type && request->pValue;
}

// A set of either type whose value does not matter.
bool IsAnySet(const REQUESTITEM* request) { return IsSet(request, TYPE_TEXT) || IsSet(request, TYPE_INT); }

// Writes at most REQUEST_TEXT_SIZE - 1 characters and always ends the text with a null, so a
// longer text is cut; it always answers 1.
BOOL PutText(REQUESTITEM* request, const std::string& text)
{
    snprintf(TextOf(request), REQUEST_TEXT_SIZE, "%s", text.c_str());
    return 1;
}

// The gets that tell the caller whether its shown text is still right: 0 when the buffer holds
// the value already.
BOOL PutChangedText(REQUESTITEM* request, const std::string& text)
{
    // The comparison covers only the length PutText can store, so an already written text that was
    // cut still counts as unchanged.
    if (strncmp(TextOf(request), text.c_str(), REQUEST_TEXT_SIZE - 1) == 0)
        return 0;
    return PutText(request, text);
}

// A whole decimal number, blanks around it allowed.
bool ParseInt(const char* text, int& value)
{
    int consumed = 0;
    // The trailing blank in the format skips spaces after the number, and %n records how far the
    // scan got, so "12 " is accepted while "12x" and "" are refused; %n does not count towards the
    // result of 1.
    return sscanf(text, " %d %n", &value, &consumed) == 1 && text[consumed] == '\0';
}

std::string Cut(const char* text, size_t length) { return std::string(text).substr(0, length); }

// The two halves of the selector that VexoCallRow packs: Slot2.Led5 arrives as 2 | 5 << 16.
int SlotOf(uint32_t selector) { return int(selector & 0xFFFF); }
int IndexOf(uint32_t selector) { return int(selector >> 16); }

bool IsReadableFile(const char* path)
{
    // Only whether the file opens is tested; its contents are not read.
    return OpenPlainFile(path).IsOpen();
}

}  // namespace

struct VexoKeywordHandlers {
    static BOOL Connection(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        // Only text sets are handled, and the answer is whatever Connect returns.
        return IsSet(request, TYPE_TEXT) ? station->Connect(TextOf(request)) : 0;
    }

    static BOOL Layer(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        // The get always writes and answers 1, unlike the rows that use PutChangedText.
        if (IsGet(request, TYPE_TEXT))
            return PutText(request, print_list_based_char(&station->m_dwLayers, 32, 0, 'u'));
        if (!IsSet(request, TYPE_TEXT))
            return 0;
        put_list_based_char(TextOf(request), &station->m_dwLayers, 32, 0, 'u');
        return 1;
    }

    static BOOL Address(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (IsGet(request, TYPE_TEXT))
            return PutText(request, std::to_string(station->GetAddress()));
        int address = 0;
        // A set that is not a whole decimal number is refused before ChangeAddress is tried.
        if (!IsSet(request, TYPE_TEXT) || !ParseInt(TextOf(request), address))
            return 0;
        return station->ChangeAddress(address);
    }

    static BOOL Slots(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (IsGet(request, TYPE_TEXT))
            return PutChangedText(request, station->SlotsText());
        if (!IsSet(request, TYPE_TEXT))
            return 0;
        // Entries past the third are ignored, and an empty entry leaves its slot alone: ",Vexo-6"
        // touches only slot 2. The unit is added before its type is set, and the set answers 1
        // whatever those calls do.
        const CStringList entries = a_SplitString(TextOf(request), ',');
        for (size_t k = 0; k < entries.size() && k < size_t(VEXO_SLOTS); ++k) {
            if (entries[k].empty())
                continue;
            const int slot = int(k) + 1;
            station->Manager().AddFrontUnit(slot);
            station->Manager().SetUnitType(slot, entries[k]);
        }
        return 1;
    }

    static BOOL Name(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (IsGet(request, TYPE_TEXT))
            return PutChangedText(request, station->m_state.panelName);
        if (!IsSet(request, TYPE_TEXT))
            return 0;
        // The name is cut to VEXO_PANEL_NAME_LENGTH characters.
        station->m_state.panelName = Cut(TextOf(request), VEXO_PANEL_NAME_LENGTH);
        return 1;
    }

    static BOOL Online(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        const bool online = station->m_state.status & VEXO_STATUS_ONLINE;
        if (IsGet(request, TYPE_TEXT))
            return PutText(request, online ? "Online" : "Offline");
        // The row is read-only: text gets read "Online" or "Offline", int gets read 1 or 0, and
        // sets are refused.
        if (!IsGet(request, TYPE_INT))
            return 0;
        *IntOf(request) = online ? 1 : 0;
        return 1;
    }

    // A byte the station keeps and hands to the device as text.
    static BOOL ByteSetting(REQUESTITEM* request, uint8_t& stored, VexoRequest k, CVexoWnd* station)
    {
        if (IsGet(request, TYPE_TEXT))
            return PutChangedText(request, std::to_string(stored));
        int value = 0;
        if (!IsSet(request, TYPE_TEXT) || !ParseInt(TextOf(request), value))
            return 0;
        // The cast wraps values outside 0..255, so 300 is stored as 44 and -1 as 255. The byte is
        // stored before the device is told, so it stays even if SetDeviceText fails, and the
        // device gets the stored value as text, such as "44".
        stored = uint8_t(value);
        return station->SetDeviceText(k, std::to_string(stored));
    }

    static BOOL OperatingMode(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        return ByteSetting(request, station->m_state.operatingMode, VEXO_REQ_OPERATING_MODE, station);
    }

    static BOOL Find(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        return ByteSetting(request, station->m_state.find, VEXO_REQ_FIND_PANEL, station);
    }

    static BOOL Baudratefreeze(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        return ByteSetting(request, station->m_state.baudrateFreeze, VEXO_REQ_BAUDRATE_FREEZE, station);
    }

    static BOOL ErrorFlags(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        // The row is read-only. Each of the eight values is printed as at least two hex digits
        // with commas between them; for byte values that is 23 characters, within the 32-byte
        // buffer.
        if (!IsGet(request, TYPE_TEXT))
            return 0;
        const auto& f = station->m_state.errorFlags;
        char text[32];
        snprintf(text, sizeof text, "%02X,%02X,%02X,%02X,%02X,%02X,%02X,%02X", f[0], f[1], f[2], f[3], f[4], f[5],
                 f[6], f[7]);
        return PutChangedText(request, text);
    }

    static BOOL Firmware(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        return IsGet(request, TYPE_TEXT) ? PutChangedText(request, station->m_state.firmware) : 0;
    }

    static BOOL Runtime(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (!IsGet(request, TYPE_TEXT))
            return 0;
        // Whole seconds followed by " s", as in "3600 s".
        return PutChangedText(request, std::to_string(unsigned(station->m_state.runtime)) + " s");
    }

    static BOOL Baudrate(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        return IsGet(request, TYPE_TEXT) ? PutChangedText(request, station->m_state.baudrate) : 0;
    }

    // The commands read as "0"; a set of either type runs them, whatever its value.
    static BOOL CommandGet(REQUESTITEM* request)
    {
        // An int get answers 1 but leaves the int as it was.
        if (IsGet(request, TYPE_TEXT))
            return PutText(request, "0");
        return IsGet(request, TYPE_INT) ? 1 : 0;
    }

    static BOOL Reset(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (!IsAnySet(request))
            return CommandGet(request);
        // The reset is sent as an int carrying the station's own address.
        return station->SetDeviceInt(VEXO_REQ_RESET, station->GetAddress());
    }

    static BOOL ResetErrorFlags(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        // Unlike Reset, an int get is not handled here.
        if (!IsAnySet(request))
            return IsGet(request, TYPE_TEXT) ? PutText(request, "0") : 0;
        return station->SetDeviceText(VEXO_REQ_ERROR_FLAGS, "FF,FF,FF,FF,FF,FF,FF,FF");
    }

    static BOOL FactoryDefaults(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (!IsAnySet(request))
            return IsGet(request, TYPE_TEXT) ? PutText(request, "0") : 0;
        return station->SetDeviceText(VEXO_REQ_FACTORY_DEFAULTS, std::to_string(station->GetAddress()));
    }

    // A file that is missing or unreadable is refused here rather than handed to the panel.
    static BOOL FirmwareUpdate(REQUESTITEM* request, uint32_t, CVexoWnd* station)
    {
        if (!IsSet(request, TYPE_TEXT))
            return 0;
        const char* path = TextOf(request);
        // Only the mapped path is checked for readability, while the path sent to the device is
        // the one as given, after the address: "12,fw.bin".
        if (!IsReadableFile(a_MapPath(path).c_str())) {
            TRACE("Vexo: firmware file %s is missing or unreadable; nothing sent to %s\n", path, station->GetName());
            return 0;
        }
        return station->SetDeviceText(VEXO_REQ_FIRMWARE_UPDATE, std::to_string(station->GetAddress()) + "," + path);
    }

    static BOOL Caption(REQUESTITEM* request, uint32_t selector, CVexoWnd* station)
    {
        const int slot = SlotOf(selector);
        const int n = IndexOf(selector);
        if (IsSet(request, TYPE_TEXT))
            return station->Manager().SetLabel(slot, n, Cut(TextOf(request), VEXO_TEXT_LENGTH)) ? 1 : 0;
        if (!IsGet(request, TYPE_TEXT))
            return 0;
        // The get shows the label only when GetControl(slot, n, 0) finds a control, and an empty
        // text otherwise.
        const bool controlled = station->Manager().GetControl(slot, n, 0) != nullptr;
        return PutChangedText(request, controlled ? station->Manager().GetLabel(slot, n) : std::string());
    }

    static BOOL Button(REQUESTITEM* request, uint32_t selector, CVexoWnd* station)
    {
        if (!IsSet(request, TYPE_INT))
            return 0;
        const int slot = SlotOf(selector);
        const int n = IndexOf(selector);
        // The slot goes in bits 0..7, the button number in bits 8..15 and the pressed flag in bit
        // 16: pressing Slot2.Button3 gives 2 | 3 << 8 | 1 << 16 = 0x10302.
        const int value = (slot & 0xFF) | ((n << 8) & 0xFF00) | ((*IntOf(request) != 0) << 16);
        return station->SetDeviceInt(VEXO_REQ_TRIGGER_BUTTON, value);
    }

    static BOOL Led(REQUESTITEM* request, uint32_t selector, CVexoWnd* station)
    {
        if (!IsGet(request, TYPE_INT))
            return 0;
        // Eight bits per slot: Slot2.Led5 reads bit 8 + 4 = 12, and slots 1..3 with LEDs 1..8
        // cover bits 0..23. Each get also records the time of the query.
        const int bit = (SlotOf(selector) - 1) * 8 + (IndexOf(selector) - 1);
        *IntOf(request) = (station->m_state.ledImage >> bit) & 1;
        station->m_lastLedQuery = a_GetTickCount();
        station->m_ledQueried = true;
        return 1;
    }
};

namespace {

using H = VexoKeywordHandlers;
// Every station row with these flags is also listed; the slot rows have flags 0.
constexpr uint32_t kShown = VEXO_KW_LISTED | VEXO_KW_PROPERTY;

// The station's own rows, then the slot rows made from their patterns.
const VEXOKEYWORDENTRY kStationRows[] = {
    {"connection", &H::Connection, 0, 0, 0},
    {"layer", &H::Layer, 0, 0, 0},
    {"address", &H::Address, 0, 0, VEXO_KW_SAVED | kShown},
    {"slots", &H::Slots, 0, 0, VEXO_KW_SAVED},
    {"Name", &H::Name, 0, 0, VEXO_KW_SAVED | kShown},
    {"Online", &H::Online, 0, 0, VEXO_KW_SAVED | kShown},
    {"OperatingMode", &H::OperatingMode, 0, 0, kShown},
    {"ErrorFlags", &H::ErrorFlags, 0, 0, kShown},
    {"Find", &H::Find, 0, 0, 0},
    {"Firmware", &H::Firmware, 0, 0, kShown},
    {"Reset", &H::Reset, 0, 0, kShown},
    {"ResetErrorFlags", &H::ResetErrorFlags, 0, 0, kShown},
    {"Runtime", &H::Runtime, 0, 0, kShown},
    {"Baudrate", &H::Baudrate, 0, 0, kShown},
    {"Baudratefreeze", &H::Baudratefreeze, 0, 0, VEXO_KW_SAVED | kShown},
    {"FactoryDefaults", &H::FactoryDefaults, 0, 0, kShown},
    {"FirmwareUpdate", &H::FirmwareUpdate, 0, 0, 0},
};

struct SlotPattern {
    const char* name;
    BOOL (*handler)(REQUESTITEM*, uint32_t, CVexoWnd*);
    int count;
};
const SlotPattern kSlotPatterns[] = {
    {"Caption", &H::Caption, 6},
    {"Button", &H::Button, 6},
    {"Led", &H::Led, 8},
};

// The rows keep c_str pointers into names, so names is filled in full before any row is made and
// never changes afterwards; growing it later could move the strings.
struct Table {
    std::vector<std::string> names;  // the slot rows' keywords
    std::vector<VEXOKEYWORDENTRY> rows;
};

Table BuildTable()
{
    Table table;
    for (const SlotPattern& pattern : kSlotPatterns)
        for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
            for (int n = 1; n <= pattern.count; ++n)
                table.names.push_back("Slot" + std::to_string(slot) + "." + pattern.name + std::to_string(n));
    // The 17 station rows come first (rows 0..16), then the slot rows in pattern, slot, number
    // order: captions are rows 17..34, buttons 35..52 and LEDs 53..76, so Slot2.Led5 is row 53 + 8
    // + 4 = 65.
    table.rows.assign(std::begin(kStationRows), std::end(kStationRows));
    size_t name = 0;
    for (const SlotPattern& pattern : kSlotPatterns)
        for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
            for (int n = 1; n <= pattern.count; ++n)
                table.rows.push_back({table.names[name++].c_str(), pattern.handler, uint16_t(slot), uint16_t(n), 0});
    // The null row ends every search through the table.
    table.rows.push_back({nullptr, nullptr, 0, 0, 0});
    return table;
}

const Table& TheTable()
{
    // The table is built once, on the first call, and lives until the module ends, so the keyword
    // and row pointers it hands out stay valid.
    static const Table table = BuildTable();
    return table;
}

}  // namespace

const VEXOKEYWORDENTRY* VexoKeywords() { return TheTable().rows.data(); }

// The module's own table, for a test that loads the module and walks the station's rows.
MODULE_EXPORT const VEXOKEYWORDENTRY* VexoKeywordsOfModule() { return VexoKeywords(); }

int VexoFindKeyword(const char* keyword)
{
    // A null keyword finds nothing. The match is exact and case-sensitive, so "name" does not find
    // "Name".
    if (!keyword)
        return -1;
    const VEXOKEYWORDENTRY* rows = VexoKeywords();
    for (int row = 0; rows[row].keyword; ++row)
        if (strcmp(rows[row].keyword, keyword) == 0)
            return row;
    return -1;
}

BOOL VexoCallRow(int row, REQUESTITEM* request, CVexoWnd* station)
{
    // The row is bounded by VEXO_KEYWORD_COUNT, so the null row and negative indexes are refused.
    if (row < 0 || row >= VEXO_KEYWORD_COUNT || !request)
        return 0;
    const VEXOKEYWORDENTRY& entry = VexoKeywords()[row];
    if (!entry.handler)
        return 0;
    // The station rows have slot and index 0, so their handlers get the selector 0.
    return entry.handler(request, uint32_t(entry.slot) | (uint32_t(entry.index) << 16), station);
}

const char* const* VexoListedKeywords()
{
    // Module-wide, as the callers keep the pointer; rebuilt on every call from the table.
    static std::mutex mutex;
    static std::vector<const char*> listed;
    std::lock_guard<std::mutex> lock(mutex);
    // Every call clears and refills the same shared vector under the lock. Only station rows can
    // qualify, 12 of them, followed by the null end.
    listed.clear();
    for (const VEXOKEYWORDENTRY* row = VexoKeywords(); row->keyword; ++row)
        if (row->handler && (row->flags & VEXO_KW_LISTED))
            listed.push_back(row->keyword);
    listed.push_back(nullptr);
    return listed.data();
}
