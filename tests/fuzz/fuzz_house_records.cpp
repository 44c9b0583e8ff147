// The records of the house's energy gateways as any sender on the network may send them: the
// first byte picks the solar, photovoltaic or meter display, the rest is that display's datagram
// (cut or filled with zeros to the size its channel accepts). After the store every data keyword of
// every display is read as text, integer and number, as other objects read them. The displays live
// for the whole run, their images set back to zeros before each input.
#include "ControlLibraryPage.h"
#include "house/PVPROPERTIES.h"
#include "house/SOLARPROPERTIES.h"
#include "house/STROMPROPERTIES.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Display {
    const char* name;
    const CUserControl::Keywords& keywords;
    const MulticastKind& channel;
};

const Display kDisplays[] = {
    {"Solar1", SOLARPROPERTIES::KEYWORDS, SOLARPROPERTIES::CHANNEL},
    {"Pv1", PVPROPERTIES::KEYWORDS, PVPROPERTIES::CHANNEL},
    {"Meter1", STROMPROPERTIES::KEYWORDS, STROMPROPERTIES::CHANNEL},
};

// Taken down at exit before the module goes, so no receiver of the displays runs on in unloaded code.
ControlLibraryPage& Page()
{
    static ControlLibraryPage page;
    static const bool loaded = [] {
        for (const char* line : {"control=0x00000000 SOLAR \"Solar1\" 0x50000000 10,10,64x64",
                                 "control=0x00000000 PV \"Pv1\" 0x50000000 150,10,64x64",
                                 "control=0x00000000 STROM \"Meter1\" 0x50000000 220,10,64x64"})
            page.Load(line);
        return true;
    }();
    (void)loaded;
    return page;
}

CRecordDisplay& Control(const Display& display)
{
    HOSTINFO* object = a_FindHostinfo(&Page().root, display.name);
    if (!object)
        abort();
    return *static_cast<CRecordDisplay*>(object);
}

// Zeros in every place of the image: a whole zero record, or a zero record of every number.
void SetBack(const Display& display)
{
    std::vector<uint8_t> zeros(display.channel.acceptedSize);
    if (display.keywords.rows == SOLARPROPERTIES::KEYWORDS.rows)
        for (size_t point = 0; point < SOLARPROPERTIES::POINTS; ++point)
            zeros[point * CRecordDisplay::NUMBERED_RECORD_SIZE] = uint8_t(point + 1);
    Control(display).Store(zeros.data(), zeros.size());
}

LRESULT Get(HWND window, const char* keyword, uint32_t type, void* value)
{
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwType = type;
    request.pValue = value;
    request.pKeyword = keyword;
    return SendMessage(window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
}

void ReadDataKeywords(const Display& display)
{
    const HWND window = a_FindHwnd(&Page().root, display.name);
    for (const CONTROLKEYWORD* row = display.keywords.rows + 1; row->keyword; ++row) {
        if (std::strncmp(row->keyword, "data.", 5) != 0)
            continue;
        std::array<char, REQUEST_TEXT_SIZE> text{};
        Get(window, row->keyword, TYPE_TEXT, text.data());
        if (text.back() != '\0')
            abort();
        int integer = 0;
        Get(window, row->keyword, TYPE_INT, &integer);
        float number = 0;
        Get(window, row->keyword, TYPE_FLOAT, &number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Page();
    if (size == 0)
        return 0;
    for (const Display& display : kDisplays)
        SetBack(display);
    const Display& chosen = kDisplays[data[0] % std::size(kDisplays)];
    std::vector<uint8_t> datagram(data + 1, data + size);
    datagram.resize(chosen.channel.acceptedSize);
    Control(chosen).Store(datagram.data(), datagram.size());
    for (const Display& display : kDisplays)
        ReadDataKeywords(display);
    fuzz::RunQueued();
    return 0;
}
