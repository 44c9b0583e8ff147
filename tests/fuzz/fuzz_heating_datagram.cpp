// The heating gateway's datagram and the switch-point texts, as a sender on the network and a
// console peer give them: the input is stored as a gateway datagram (only one of the accepted
// size is taken), every value of the image is read in each of its forms, and every line is read
// as a switch-point text and set. A switch point read from a text reads back the same from its own
// text, and the change datagram holds whole records, never more than a datagram's worth.
#include "house/CLogamaticData.h"
#include "FuzzSupport.h"

#include <cstdlib>

namespace {

void ReadEveryValue(const CLogamaticData& data)
{
    for (int point = 1; point <= CLogamaticData::POINTS; ++point) {
        const DATAPOINT& row = CLogamaticData::LogamaticDataPoints[size_t(point - 1)];
        for (int index = 0; index < row.width; ++index)
            data.Byte(point, index);
        if (row.width >= 4)
            Restmenge(data.Int32(point));
    }
    for (int index = 0; index + 1 < 6; index += 2)
        SwitchPointText(data.Byte(CLogamaticData::HK1Sp1, index), data.Byte(CLogamaticData::HK1Sp1, index + 1));
}

// Sets the switch point the text reads as: the one after the last set, in turn over both circuits' blocks.
void SetSwitchPoint(CLogamaticData& data, const std::string& text, int& next)
{
    uint8_t day = 0, time = 0;
    if (!ParseSwitchPoint(text.c_str(), day, time))
        return;
    uint8_t again = 0, againTime = 0;
    if (!ParseSwitchPoint(SwitchPointText(day, time).c_str(), again, againTime) || again != day ||
        againTime != time)
        abort();
    const int point = (next / 3 % 2 ? CLogamaticData::HK2Sp1 : CLogamaticData::HK1Sp1) + next / 6 % 14;
    data.SetByte(point, next % 3 * 2, day);
    data.SetByte(point, next % 3 * 2 + 1, time);
    ++next;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    fuzz::Prepare();
    CLogamaticData::ClearMarks();
    CLogamaticData data;
    data.Store(input, size);
    ReadEveryValue(data);
    int next = 0;
    for (const std::string& line : fuzz::Lines(fuzz::Text(input, size)))
        SetSwitchPoint(data, line, next);
    const std::vector<uint8_t> changes = data.TakeChanges();
    if (changes.size() % CLogamaticData::RECORD_SIZE != 0 ||
        changes.size() > CLogamaticData::MAX_RECORDS * CLogamaticData::RECORD_SIZE)
        abort();
    return 0;
}
