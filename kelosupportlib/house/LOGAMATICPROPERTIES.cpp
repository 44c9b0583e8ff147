/*
 * Gives the heating controller's control its keyword table, its gateway link and the sending of
 * changes. The link's callback stores each gateway datagram into the control's data image on the
 * receive thread. The data rows read that image for gets, and the settable rows change it through
 * SetByte or SetInt32, which mark the points. The timer tick hands the marked points to the
 * gateway, or sends even without marks while the gateway is silent. The table is built at compile
 * time, with its 83 switch-point rows expanded from an index sequence.
 */
#include "house/LOGAMATICPROPERTIES.h"

#include "house/CLogamaticInfoWindow.h"
#include "CommonRow.h"
#include "TextRequest.h"

#include <QWidget>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Data = CLogamaticData;

// ---- the forms of a value ---------------------------------------------------------------------

// Answers a get in the form the request asks for (5 integer, 9 float, 11 text): 1 when the
// caller's value changed, 0 when it held the value already or the form is not offered.
BOOL PutValue(REQUESTITEM* request, int integer, float real, const std::string& text)
{
    // Sets and requests without a value pointer answer 0 here, so rows that call only this answer
    // gets alone.
    if (request->dwOperation != REQ_GET || !request->pValue)
        return 0;
    switch (request->dwType) {
    case TYPE_INT: {
        int& held = *static_cast<int*>(request->pValue);
        return held == integer ? 0 : (held = integer, 1);
    }
    case TYPE_FLOAT: {
        float& held = *static_cast<float*>(request->pValue);
        return held == real ? 0 : (held = real, 1);
    }
    case TYPE_TEXT:
        return strcmp(static_cast<const char*>(request->pValue), text.c_str()) == 0 ? 0 : PutText(request, text);
    default:
        return 0;
    }
}

BOOL PutInteger(REQUESTITEM* request, int value)
{
    // An integer is offered as the same number in all three forms: -10 as -10, -10.0 and "-10".
    return PutValue(request, value, float(value), std::to_string(value));
}

BOOL PutTextOnly(REQUESTITEM* request, const std::string& text)
{
    // A get asking for a number answers 0; a set answers 0 inside PutValue.
    return request->dwType == TYPE_TEXT ? PutValue(request, 0, 0, text) : 0;
}

// The value of a set in any of the three forms: a float is truncated toward zero, a text read as
// a decimal integer. False when there is none.
bool SetInteger(const REQUESTITEM* request, int& value)
{
    if (request->dwOperation != REQ_SET || !request->pValue)
        return false;
    switch (request->dwType) {
    case TYPE_INT:
        value = *static_cast<const int*>(request->pValue);
        return true;
    case TYPE_FLOAT: {
        const float real = *static_cast<const float*>(request->pValue);
        // 2147483648 is 2 to the 31st: a float that large, an infinity or a NaN has no int.
        // Otherwise truncation turns -3.7 into -3.
        if (!std::isfinite(real) || std::fabs(real) >= 2147483648.0f)
            return false;
        value = int(real);
        return true;
    }
    case TYPE_TEXT:
        // %d skips leading spaces and reads the first digits, so "12 x" gives 12, and a text
        // without a leading number gives false.
        return sscanf(static_cast<const char*>(request->pValue), "%d", &value) == 1;
    default:
        return false;
    }
}

std::string HoursMinutes(int minutes)
{
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

// ---- the rows -----------------------------------------------------------------------------------

using Control = LOGAMATICPROPERTIES;

template <int Point>
BOOL SignedByteRow(REQUESTITEM* request, Control* control)
{
    // Byte 0 is read as signed, so 0xF6 gives -10; a set reaches PutValue and answers 0.
    return PutInteger(request, int8_t(control->Data().Byte(Point, 0)));
}

template <int Point, int Bit>
BOOL BitRow(REQUESTITEM* request, Control* control)
{
    return PutInteger(request, (control->Data().Byte(Point, 0) >> Bit) & 1);
}

template <int Point>
BOOL RuntimeRow(REQUESTITEM* request, Control* control)
{
    const int minutes = control->Data().Int32(Point);
    return PutValue(request, minutes, float(minutes), HoursMinutes(minutes));
}

// A byte of the point read as an unsigned whole number; a set takes the value's low 8 bits.
template <int Point, int Index, bool Settable>
BOOL ByteRow(REQUESTITEM* request, Control* control)
{
    // With Settable false every set answers 0 and the point stays unmarked; a settable value of
    // 300 is stored as 44.
    if (request->dwOperation == REQ_GET)
        return PutInteger(request, control->Data().Byte(Point, Index));
    int value = 0;
    if (!Settable || !SetInteger(request, value))
        return 0;
    control->Data().SetByte(Point, Index, uint8_t(value));
    return 1;
}

BOOL WarmwasserRow(REQUESTITEM* request, Control* control)
{
    if (request->dwOperation == REQ_GET)
        return PutInteger(request, control->Data().Byte(Data::Warmwasser, 3));
    int value = 0;
    if (!SetInteger(request, value))
        return 0;
    // Any nonzero value is stored as 1, so a set of 5 leaves byte 3 at 1.
    control->Data().SetByte(Data::Warmwasser, 3, value != 0 ? 1 : 0);
    return 1;
}

BOOL RestmengeRow(REQUESTITEM* request, Control* control)
{
    const float rest = Restmenge(control->Data().Int32(Data::Brennerlaufzeit));
    char text[64];
    snprintf(text, sizeof text, "%.1f", double(rest));
    // The integer form rounds by adding a half and truncating, so 12.6 litres give 13; the text
    // keeps one decimal.
    return PutValue(request, int(rest + 0.5f), rest, text);
}

BOOL TagesbetriebRow(REQUESTITEM* request, Control* control)
{
    const uint8_t both =
        control->Data().Byte(Data::HK1Betriebswert2, 0) | control->Data().Byte(Data::HK2Betriebswert2, 0);
    // Bit 1 of either circuit's byte 0 makes the value 1: HK1 0x00 and HK2 0x02 combine to 0x02
    // and so give 1.
    return PutInteger(request, (both >> 1) & 1);
}

BOOL ZirkulationRow(REQUESTITEM* request, Control* control)
{
    if (request->dwOperation == REQ_GET) {
        const int value = control->Data().Byte(Data::Zirkulation, 5);
        char text[32];
        // 0 shows as Aus, 1 to 6 as "n x 3 min/h", and any higher value as Ein.
        if (value == 0)
            snprintf(text, sizeof text, "Aus");
        else if (value <= 6)
            snprintf(text, sizeof text, "%d x 3 min/h", value);
        else
            snprintf(text, sizeof text, "Ein");
        return PutValue(request, value, float(value), text);
    }
    int value = 0;
    // A number in any form is taken first. Only a text set holding no number falls to the words,
    // so "Ein" becomes 7 and "aus" 0, the values the get shows as those words.
    if (!SetInteger(request, value)) {
        if (request->dwOperation != REQ_SET || request->dwType != TYPE_TEXT || !request->pValue)
            return 0;
        const char first = *static_cast<const char*>(request->pValue);
        if (first == 'E' || first == 'e')
            value = 7;
        else if (first == 'A' || first == 'a')
            value = 0;
        else
            return 0;
    }
    // The value goes through a_CheckIntRange with 0 and 9 before its low byte is stored, which
    // marks the point.
    control->Data().SetByte(Data::Zirkulation, 5, uint8_t(a_CheckIntRange(value, 0, 9)));
    return 1;
}

BOOL ZirkulationszeitRow(REQUESTITEM* request, Control* control)
{
    if (request->dwOperation == REQ_GET)
        return PutInteger(request, control->Data().Int32(Data::Zirkulationszeit) / 60);
    int value = 0;
    if (!SetInteger(request, value))
        return 0;
    control->Data().SetInt32(Data::Zirkulationszeit, a_CheckIntRange(value, 0, 15) * 60);
    return 1;
}

// Switch point keyword number `Index` of both circuits together: 0..41 are data.hk1.sp1..42,
// 42..82 data.hk2.sp1..41; three switch points of two bytes to a point.
template <int Index>
BOOL SwitchPointRow(REQUESTITEM* request, Control* control)
{
    // Index 44 gives n 2, point 27 and bytes 4 and 5 (data.hk2.sp3). Index 41 gives point 24,
    // bytes 4 and 5, the last of the first circuit's 14 points.
    constexpr int first = Index < 42 ? Data::HK1Sp1 : Data::HK2Sp1;
    constexpr int n = Index < 42 ? Index : Index - 42;
    constexpr int point = first + n / 3;
    constexpr int byte = 2 * (n % 3);
    if (request->dwOperation == REQ_GET)
        return PutTextOnly(request,
                           SwitchPointText(control->Data().Byte(point, byte), control->Data().Byte(point, byte + 1)));
    // Only a text set changes a switch point. Both its day and time bytes are written, and each
    // SetByte marks the point; unparsable text leaves both bytes alone.
    if (request->dwOperation != REQ_SET || request->dwType != TYPE_TEXT)
        return 0;
    uint8_t day = 0;
    uint8_t time = 0;
    if (!ParseSwitchPoint(TextOf(request), day, time))
        return 0;
    control->Data().SetByte(point, byte, day);
    control->Data().SetByte(point, byte + 1, time);
    return 1;
}

BOOL InfoRow(REQUESTITEM* request, Control* control)
{
    int value = 0;
    // Only a text set holding a number opens or closes the pop-up, whatever the number: "0"
    // toggles it as "1" does. Gets answer 0.
    if (request->dwType != TYPE_TEXT || !SetInteger(request, value))
        return 0;
    control->ToggleInfo();
    return 1;
}

// ---- the table ----------------------------------------------------------------------------------

constexpr int kSwitchPoints = 42 + 41;

struct SwitchPointNames {
    char text[kSwitchPoints][16]{};
};

constexpr void Write(char* out, const char* prefix, int number)
{
    // Writes the prefix and then one or two digits, enough for the numbers 1 to 42 used here: 42
    // gives "data.hk1.sp42", 14 bytes with its terminator.
    int at = 0;
    while (prefix[at]) {
        out[at] = prefix[at];
        ++at;
    }
    if (number >= 10)
        out[at++] = char('0' + number / 10);
    out[at++] = char('0' + number % 10);
    out[at] = 0;
}

constexpr SwitchPointNames MakeSwitchPointNames()
{
    SwitchPointNames names;
    for (int i = 0; i < kSwitchPoints; ++i)
        Write(names.text[i], i < 42 ? "data.hk1.sp" : "data.hk2.sp", i < 42 ? i + 1 : i - 41);
    return names;
}

// Kept for the whole run, so the table's keyword pointers into these names stay valid.
constexpr SwitchPointNames kSwitchPointNames = MakeSwitchPointNames();

template <BOOL (*Handler)(REQUESTITEM*, Control*)>
constexpr CONTROLKEYWORD Row(const char* keyword)
{
    return {keyword, &KeywordRow<Control, Handler>, KW_RUNTIME};
}

template <size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>)
{
    // The pack expansion puts the 83 switch-point rows, in index order, between data.hk1.sommerab
    // and data.hk2.sommerab. With the 33 fixed rows that makes 116 initializers, End last.
    return std::array<CONTROLKEYWORD, LOGAMATICPROPERTIES::KEYWORD_ROWS + 1>{
        CommonRow::Nothing,
        CommonRow::BackgroundColor,
        CommonRow::Bitmap,
        CommonRow::Caption,
        CommonRow::Click,
        Row<&SignedByteRow<Data::AussenTemperatur>>("data.aussen"),
        Row<&SignedByteRow<Data::AussenTemperaturGedaempft>>("data.aussenged"),
        Row<&BitRow<Data::Brenneransteuerung, 0>>("data.brenneraktiv"),
        Row<&RuntimeRow<Data::Brennerlaufzeit>>("data.brennerlaufzeit"),
        Row<&RuntimeRow<Data::BrennerlaufzeitJahr>>("data.brennerlaufzeit.jahr"),
        Row<&RuntimeRow<Data::BrennerlaufzeitMonat>>("data.brennerlaufzeit.monat"),
        Row<&RuntimeRow<Data::BrennerlaufzeitTag>>("data.brennerlaufzeit.tag"),
        Row<&RuntimeRow<Data::BrennerlaufzeitWoche>>("data.brennerlaufzeit.woche"),
        Row<&ByteRow<Data::HK1Sommerab, 1, true>>("data.hk1.sommerab"),
        Row<&SwitchPointRow<int(I)>>(kSwitchPointNames.text[I])...,
        Row<&ByteRow<Data::HK2Sommerab, 1, true>>("data.hk2.sommerab"),
        Row<&ByteRow<Data::KonfigurationGeladen, 0, false>>("data.konfigurationgeladen"),
        Row<&RestmengeRow>("data.restmenge"),
        Row<&TagesbetriebRow>("data.tagesbetrieb"),
        Row<&WarmwasserRow>("data.warmwasser"),
        Row<&ByteRow<Data::WarmwasserIst, 0, false>>("data.warmwasserist"),
        Row<&ByteRow<Data::WarmwasserMin, 0, true>>("data.warmwassermin"),
        Row<&BitRow<Data::Zirkulationaktiv, 0>>("data.warmwasserpumpeaktiv"),
        Row<&ByteRow<Data::WarmwasserSoll, 3, true>>("data.warmwassersoll"),
        Row<&ZirkulationRow>("data.zirkulation"),
        Row<&BitRow<Data::Zirkulationaktiv, 1>>("data.zirkulationaktiv"),
        Row<&ZirkulationszeitRow>("data.zirkulationszeit"),
        CommonRow::Font,
        Row<&InfoRow>("info"),
        CommonRow::Interval,
        CommonRow::Layer,
        CommonRow::Level,
        CommonRow::TextColor,
        CommonRow::End,
    };
}

constexpr auto kKeywords = MakeTable(std::make_index_sequence<kSwitchPoints>());
// Together the asserts tie the row count to KEYWORD_ROWS. Too few rows would leave a zero row
// before the end and fail the first assert. The entry at KEYWORD_ROWS must have End's null
// keyword.
static_assert(kKeywords[LOGAMATICPROPERTIES::KEYWORD_ROWS - 1].keyword != nullptr);
static_assert(kKeywords[LOGAMATICPROPERTIES::KEYWORD_ROWS].keyword == nullptr);

}  // namespace

const MulticastKind LOGAMATICPROPERTIES::CHANNEL{
    1501,
    CLogamaticData::DATAGRAM_SIZE,
    15000,
    "Logamatic error in bind %ld\n",
    "error in setsockopt (IP_ADD_MEMBERSHIP)\n",
    "Logamatic error in recvfrom %d\n",
    "logamatic recvfrom %d bytes received (%s)\n",
    "Logamatic %ld\n",
};

const CUserControl::Keywords LOGAMATICPROPERTIES::KEYWORDS{kKeywords.data(), Lookup::Linear,
                                                           "Logamatic Keyword not found: %s\n"};

LOGAMATICPROPERTIES::LOGAMATICPROPERTIES()
    : CUserControl(KEYWORDS),
      m_link(CHANNEL, [this](const uint8_t* datagram, size_t size) { m_data.Store(datagram, size); })
{
    m_dwTimer = DEFAULT_INTERVAL;
    // The receiver starts only in the body, once every member exists, because its callback can
    // store into m_data as soon as a datagram arrives.
    StartLogamaticReceiver();
}

LOGAMATICPROPERTIES::~LOGAMATICPROPERTIES() { StopLogamaticReceiver(); }

void LOGAMATICPROPERTIES::StartLogamaticReceiver() { m_link.Start(); }

void LOGAMATICPROPERTIES::StopLogamaticReceiver() { m_link.Stop(); }

void LOGAMATICPROPERTIES::SendLogamaticChanges(bool force)
{
    // The marks are shared by every heating controller of the process, so a mark set through
    // another control also sends here. With force and nothing marked, TakeChanges gives an empty
    // datagram, sent as CRecordDisplay sends its poll.
    if (!force && !CLogamaticData::AnyMarked())
        return;
    // Checked before TakeChanges, since that clears the marks it goes through; a link that is not
    // ready keeps them for a later tick.
    if (!m_link.IsReady())
        return;
    const std::vector<uint8_t> datagram = m_data.TakeChanges();
    m_link.Send(datagram.data(), datagram.size());
}

long LOGAMATICPROPERTIES::OnTimer(UINT, long)
{
    if (m_hWnd && QWidget::mouseGrabber() == m_hWnd)
        return 0;
    // Silent forces a send even without marks, and NotDue sends only pending marks. Heard sends
    // nothing this tick, so pending marks wait for a later one.
    switch (m_link.CheckSilence()) {
    case CMulticastLink::Silence::Silent:
        SendLogamaticChanges(true);
        break;
    case CMulticastLink::Silence::NotDue:
        SendLogamaticChanges(false);
        break;
    case CMulticastLink::Silence::Heard:
        break;
    }
    return 0;
}

void LOGAMATICPROPERTIES::ToggleInfo() { ToggleLogamaticInfo(*this); }
