#pragma once
// A page with one weather display "Weather1" on a test clock, the forecast pictures of the program
// folder in place, and weather records built field by field. The display's code is the loaded
// module's: what its header does not inline is reached through the module.

#include "ControlPage.h"
#include "weather/WMR928PROPERTIES.h"

#include <QColor>

#include <array>
#include <cstring>
#include <string>
#include <vector>

class WeatherPage : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        for (const char* picture : WMR928PROPERTIES::WEATHER_PICTURES) {
            const std::string file = std::string(picture).substr(std::strlen(".\\Bitmaps\\"));
            folder.write("Bitmaps/" + file, ReadFile(KELONET_SOURCE_DIR "/programfolder/Bitmaps/" + file));
        }
        Load("control=0x00000000 WMR928 \"Weather1\" 0x50000000 10,10,430x400\n");
        weather = Window("Weather1");
        ASSERT_NE(weather, nullptr) << testing::PrintToString(trace.lines());
        store = LoadedModuleEntry<StoreFn>("KeloSupportLib", "WeatherStoreOfModule");
        recordOf = LoadedModuleEntry<RecordFn>("KeloSupportLib", "WeatherRecordOfModule");
        changeMaskOf = LoadedModuleEntry<ChangeMaskFn>("KeloSupportLib", "WeatherChangeMaskOfModule");
        ASSERT_TRUE(store && recordOf && changeMaskOf);
    }

    WMR928PROPERTIES& Control() { return *static_cast<WMR928PROPERTIES*>(Object("Weather1")); }
    // A datagram stored as the control's receive thread stores it; callable from any thread.
    void Store(WMR928PROPERTIES& control, const std::vector<uint8_t>& bytes)
    {
        store(&control, bytes.data(), bytes.size());
    }
    void Store(const std::vector<uint8_t>& bytes) { Store(Control(), bytes); }
    // The record the control holds, and its bits of values changed since they were drawn.
    WMR928DATA Record()
    {
        WMR928DATA record{};
        recordOf(&Control(), &record);
        return record;
    }
    uint32_t ChangeMask() { return changeMaskOf(&Control()); }

    static std::vector<uint8_t> Bytes(const WMR928DATA& record)
    {
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        return bytes;
    }
    // Hands a record to the control as its receive thread does, and waits for a new direction to
    // reach the needle.
    void Deliver(const WMR928DATA& record)
    {
        Store(Bytes(record));
        const uint32_t target = CWMR928Needle::Normalised(record.windDirection);
        EXPECT_TRUE(pumpUntil([&] { return Control().Needle().Target() == target; }));
    }
    // Needle steps, one per millisecond, until its timer ends: how many it took (at most `limit`).
    int StepsToArrive(std::vector<double>* angles = nullptr, int limit = 1000)
    {
        int steps = 0;
        while (a_HasTimer(weather, WMR928PROPERTIES::NEEDLE_TIMER) && steps < limit) {
            clock.advance(1);
            steps += a_RunWindowTimers();
            if (angles)
                angles->push_back(Control().Needle().Angle());
        }
        return steps;
    }
    // The control's timer tick once its silence check is due again.
    void CheckTick()
    {
        clock.advance(5001);
        SendMessage(weather, WM_TIMER, 0, 0);
    }

    // The colour of the panel's face.
    static constexpr QColor kFace{170, 213, 255};
    static constexpr uint32_t kStart = 2000000;
    ManualTickSource clock{kStart};
    HWND weather = nullptr;

private:
    using StoreFn = void (*)(WMR928PROPERTIES*, const uint8_t*, size_t);
    using RecordFn = void (*)(const WMR928PROPERTIES*, WMR928DATA*);
    using ChangeMaskFn = uint32_t (*)(const WMR928PROPERTIES*);
    StoreFn store = nullptr;
    RecordFn recordOf = nullptr;
    ChangeMaskFn changeMaskOf = nullptr;
};
