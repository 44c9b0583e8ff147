#pragma once
// A page with one display of each of the house's energy kinds: "Solar1" (SOLAR), "Parser1"
// (RS232PARSER), "Pv1" (PV) and "Meter1" (STROM), and their keywords read through the controls'
// windows as other objects read them.

#include "ControlPage.h"

#include <cstring>
#include <string>
#include <vector>

class HouseDisplayPage : public ControlPage {
protected:
    using Datagram = std::vector<uint8_t>;

    void SetUp() override
    {
        ControlPage::SetUp();
        Load("control=0x00000000 SOLAR \"Solar1\" 0x50000000 10,10,64x64\n"
             "control=0x00000000 RS232PARSER \"Parser1\" 0x50000000 80,10,64x64\n"
             "control=0x00000000 PV \"Pv1\" 0x50000000 150,10,64x64\n"
             "control=0x00000000 STROM \"Meter1\" 0x50000000 220,10,64x64\n");
        solar = Window("Solar1");
        parser = Window("Parser1");
        pv = Window("Pv1");
        meter = Window("Meter1");
        ASSERT_TRUE(solar && parser && pv && meter) << testing::PrintToString(trace.lines());
    }

    static int Integer(HWND control, const char* keyword)
    {
        int value = -12345;
        Request(control, keyword, REQ_GET, TYPE_INT, &value);
        return value;
    }
    static float Real(HWND control, const char* keyword)
    {
        float value = -12345.0f;
        Request(control, keyword, REQ_GET, TYPE_FLOAT, &value);
        return value;
    }
    // A project line for a control, as the document passes it: its answer.
    long Line(const std::string& line) { return root.OnLoad(1, reinterpret_cast<long>(line.c_str())); }

    // A solar datagram: five records {number, 0, value} in the order given.
    static Datagram SolarRecords(const std::vector<std::pair<int, int32_t>>& records)
    {
        Datagram datagram;
        for (const auto& [number, value] : records) {
            datagram.push_back(uint8_t(number));
            datagram.push_back(0);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
            datagram.insert(datagram.end(), bytes, bytes + 4);
        }
        return datagram;
    }
    // Writes a little-endian value into a record at `offset`.
    template <class T>
    static void Put(Datagram& record, size_t offset, T value)
    {
        std::memcpy(&record[offset], &value, sizeof value);
    }
    // An inverter record: string 1 at 230 V 1.5 A, string 2 at 231 V 3.25 A, the grid at 229 V
    // 7.5 A and 1717 W, 1234.56 kWh, run byte 2, status byte 0.
    static Datagram InverterRecord()
    {
        Datagram record(80, 0xEE);
        Put<int32_t>(record, 0, 230);
        Put<float>(record, 4, 1.5f);
        Put<int32_t>(record, 8, 231);
        Put<float>(record, 12, 3.25f);
        Put<int32_t>(record, 28, 229);
        Put<float>(record, 32, 7.5f);
        Put<int32_t>(record, 36, 1717);
        Put<float>(record, 52, 1234.56f);
        record[76] = 2;
        record[77] = 0;
        return record;
    }
    // A meter record: online (run byte 1), 12345.67 kWh.
    static Datagram MeterRecord()
    {
        Datagram record(64, 0xEE);
        record[0] = 1;
        Put<float>(record, 48, 12345.67f);
        return record;
    }
    // The solar records of the edge cases, numbered 5 down to 1: day total 3725 s, storage -12,
    // pump 2, collector -5, run time 75 min.
    static Datagram SolarEdgeCases() { return SolarRecords({{5, 3725}, {4, -12}, {3, 2}, {2, -5}, {1, 75}}); }

    HWND solar = nullptr;
    HWND parser = nullptr;
    HWND pv = nullptr;
    HWND meter = nullptr;
};
