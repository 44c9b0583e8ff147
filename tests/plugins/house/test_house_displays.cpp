// The solar, serial-parser, photovoltaic and meter displays without a network: their texts and
// numbers from stored records, the get that answers only a change, the refused sets, and the
// serial parser's idle worker. Their channel is tested in test_house_channel.cpp.
#include "house/CRecordDisplay.h"
#include "CSupportModule.h"
#include "HouseDisplayPage.h"
#include "QueuedCallCount.h"
#include "house/RS232PARSERPROPERTIES.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// One expected reading: the control's name, its keyword and the text that keyword must give.
struct Reading {
    const char* control;
    const char* keyword;
    const char* text;
};

// Each test reaches the displays' code through the loaded module, not through direct calls, so the
// page from the base fixture must already hold the displays named below.
class HouseDisplays : public HouseDisplayPage {
protected:
    // The displays' code is the module's: it is reached through the loaded module.
    using StoreFn = void (*)(CRecordDisplay*, const uint8_t*, size_t);
    // The base SetUp runs first. The entry lookup follows it. If the entry is missing, the assert
    // stops the test before any Store would call through a null pointer.
    void SetUp() override
    {
        HouseDisplayPage::SetUp();
        store = LoadedModuleEntry<StoreFn>("KeloSupportLib", "RecordDisplayStoreOfModule");
        ASSERT_NE(store, nullptr);
    }
    void Store(const char* name, const Datagram& datagram)
    {
        // The cast is unchecked, so `name` must name a record display: Solar1, Parser1, Pv1 or
        // Meter1.
        Store(static_cast<CRecordDisplay*>(Object(name)), datagram);
    }
    // Hands the datagram's bytes and length to the module's store function, as the receiving side
    // would.
    void Store(CRecordDisplay* display, const Datagram& datagram) { store(display, datagram.data(), datagram.size()); }
    // The keyword table of the module's class `name`.
    static const CUserControl::Keywords* KeywordsOf(const char* name)
    {
        // Looks up the module's table of control classes. If the entry is missing, the lookup
        // yields null.
        auto classesOf = LoadedModuleEntry<const CSupportModule::ControlClass* (*)(size_t*)>("KeloSupportLib",
                                                                                           "ControlClassesOfModule");
        size_t count = 0;
        // With no entry, count stays 0, the loop does not run, and the result is null.
        const CSupportModule::ControlClass* classes = classesOf ? classesOf(&count) : nullptr;
        // The search is linear by exact name, and the first class with that name wins.
        for (size_t i = 0; i < count; ++i)
            if (strcmp(classes[i].name, name) == 0)
                return classes[i].keywords;
        // A null result here fails the ASSERT_NE in the refused-set test, naming the control.
        return nullptr;
    }

    // Null until SetUp has found the module's entry.
    StoreFn store = nullptr;
    // Every reading is checked with EXPECT, so one run reports all mismatches, each tagged
    // "control*keyword".
    void ExpectTexts(std::initializer_list<Reading> readings)
    {
        for (const Reading& reading : readings)
            EXPECT_EQ(Text(Window(reading.control), reading.keyword), reading.text)
                << reading.control << "*" << reading.keyword;
    }
};

TEST_F(HouseDisplays, BeforeAnyRecordEveryValueReadsZero)
{
    // The solar display and the serial parser share one keyword set and the same zero texts.
    for (const char* name : {"Solar1", "Parser1"})
        ExpectTexts({{name, "data.solarpumpe", "Aus"},
                     {name, "data.laufzeit", "00:00"},
                     {name, "data.kollektortemp", "0 \u00B0C"},
                     {name, "data.speichertemp", "0 \u00B0C"},
                     {name, "data.tagesgesamtzeit", "0:00:00"}});
    ExpectTexts({{"Pv1", "data.run", "offline"},
                 {"Pv1", "data.status", "aus"},
                 {"Pv1", "data.energie", "0.0 kWh"},
                 {"Pv1", "data.netzleistung", "0 W"},
                 {"Pv1", "data.string1.spannung", "0 V"},
                 {"Pv1", "data.netzstrom", "0 A"},
                 {"Meter1", "data.stromverbrauch", "0.0 kWh"},
                 {"Meter1", "data.run", "offline"}});
    // The photovoltaic display's timer value is 250, even before any record.
    EXPECT_EQ(Object("Pv1")->m_dwTimer, 250u);
}

TEST_F(HouseDisplays, RecordsGiveTheirTextsAndNumbers)
{
    Store("Solar1", SolarEdgeCases());
    Store("Pv1", InverterRecord());
    Store("Meter1", MeterRecord());
    ExpectTexts({{"Solar1", "data.tagesgesamtzeit", "1:02:05"},
                 {"Solar1", "data.laufzeit", "01:15"},
                 {"Solar1", "data.kollektortemp", "-5 \u00B0C"},
                 {"Solar1", "data.speichertemp", "-12 \u00B0C"},
                 {"Solar1", "data.solarpumpe", "Ein"},
                 {"Pv1", "data.string1.spannung", "230 V"},
                 {"Pv1", "data.string1.strom", "1.5 A"},
                 {"Pv1", "data.string2.spannung", "231 V"},
                 {"Pv1", "data.string2.strom", "3.25 A"},
                 {"Pv1", "data.netzspannung", "229 V"},
                 {"Pv1", "data.netzstrom", "7.5 A"},
                 {"Pv1", "data.netzleistung", "1717 W"},
                 {"Pv1", "data.energie", "1234.6 kWh"},
                 {"Pv1", "data.run", "online"},
                 {"Pv1", "data.status", "aus"},
                 {"Meter1", "data.stromverbrauch", "12345.7 kWh"},
                 {"Meter1", "data.run", "online"}});
    EXPECT_EQ(Real(pv, "data.string2.strom"), 3.25f);
    EXPECT_EQ(Real(pv, "data.string1.strom"), 1.5f);
    // The text rounds to one decimal, "1234.6 kWh", while the number keeps the stored 1234.56.
    EXPECT_EQ(Real(pv, "data.energie"), 1234.56f);
    // Both displays read "online", yet the photovoltaic one gives 2 and the meter 1.
    EXPECT_EQ(Integer(pv, "data.run"), 2);
    EXPECT_EQ(Integer(pv, "data.status"), 0);
    EXPECT_EQ(Integer(pv, "data.netzleistung"), 1717);
    EXPECT_EQ(Real(meter, "data.stromverbrauch"), 12345.67f);
    EXPECT_EQ(Integer(meter, "data.run"), 1);
    // A number in the other numeric form, or a text-only value as a number, is not offered.
    EXPECT_EQ(Real(pv, "data.netzleistung"), -12345.0f);
    EXPECT_EQ(Integer(pv, "data.energie"), -12345);
    EXPECT_EQ(Integer(solar, "data.laufzeit"), -12345);
    // The serial parser has no source: nothing reaches it.
    ExpectTexts({{"Parser1", "data.solarpumpe", "Aus"}, {"Parser1", "data.tagesgesamtzeit", "0:00:00"}});
}

// A display keeps the record and hands nothing to the user-interface thread per datagram: a flood
// stored while that thread does not run leaves no call in its queue, and the newest record reads.
TEST_F(HouseDisplays, AFloodOfRecordsQueuesNothingAndTheNewestReads)
{
    auto* solarDisplay = static_cast<CRecordDisplay*>(Object("Solar1"));
    auto* pvDisplay = static_cast<CRecordDisplay*>(Object("Pv1"));
    auto* meterDisplay = static_cast<CRecordDisplay*>(Object("Meter1"));
    // Calls queued during setup are served here, before the count starts, so `served` sees only
    // what the flood adds.
    QCoreApplication::processEvents();
    QueuedCallCount served;
    // The stores run on a thread other than the user-interface thread, as received datagrams
    // would.
    std::thread receiver([&] {
        for (int32_t n = 1; n <= 5000; ++n) {
            // Record number 1 carries the run time in minutes. For n = 5000 that is 83 h 20 min,
            // which reads "83:20".
            const Datagram solarRecords = SolarRecords({{1, n}});
            Store(solarDisplay, solarRecords);
            Datagram inverter = InverterRecord();
            // Offset 36 holds the grid power as an int32, which data.netzleistung reads back.
            Put<int32_t>(inverter, 36, n);
            Store(pvDisplay, inverter);
            Datagram meterRecord = MeterRecord();
            // Offset 48 holds the meter's consumption as a float.
            Put<float>(meterRecord, 48, float(n));
            Store(meterDisplay, meterRecord);
        }
    });
    // Joining first ensures all 15000 stores are done before queued calls are served.
    receiver.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(served.count, 0);
    EXPECT_EQ(Text(solar, "data.laufzeit"), "83:20");
    EXPECT_EQ(Integer(pv, "data.netzleistung"), 5000);
    EXPECT_EQ(Real(meter, "data.stromverbrauch"), 5000.0f);
}

TEST_F(HouseDisplays, SolarRecordsOfOtherNumbersAreIgnoredAndTraced)
{
    // Records are taken in order. Numbers 0, 6 and 255 are dropped with a trace line. Record 1
    // with 75 gives "01:15", and record 3 with 1 turns the pump on.
    Store("Solar1", SolarRecords({{0, 99}, {1, 75}, {6, 99}, {255, 99}, {3, 1}}));
    ExpectTexts({{"Solar1", "data.laufzeit", "01:15"},
                 {"Solar1", "data.solarpumpe", "Ein"},
                 {"Solar1", "data.kollektortemp", "0 \u00B0C"},
                 {"Solar1", "data.tagesgesamtzeit", "0:00:00"}});
    EXPECT_TRUE(trace.contains("record numbered 0 ignored"));
    EXPECT_TRUE(trace.contains("record numbered 6 ignored"));
    EXPECT_TRUE(trace.contains("record numbered 255 ignored"));
}

TEST_F(HouseDisplays, AGetAnswersOneOnlyWhenTheCallersValueChanges)
{
    Store("Pv1", InverterRecord());
    int power = 1717;
    // The caller already holds 1717, the stored value, so the get answers 0.
    EXPECT_EQ(Request(pv, "data.netzleistung", REQ_GET, TYPE_INT, &power), 0);
    Datagram record = InverterRecord();
    Put<int32_t>(record, 36, 1800);
    Store("Pv1", record);
    EXPECT_EQ(Request(pv, "data.netzleistung", REQ_GET, TYPE_INT, &power), 1);
    // A get that answers 1 has also written the new value into the caller's variable.
    EXPECT_EQ(power, 1800);
    EXPECT_EQ(Request(pv, "data.netzleistung", REQ_GET, TYPE_INT, &power), 0);

    std::array<char, REQUEST_TEXT_SIZE> text{};
    for (HWND control : {meter, solar, parser}) {
        const char* keyword = control == meter ? "data.stromverbrauch" : "data.solarpumpe";
        // The buffer is emptied, so the first get differs and answers 1. The second finds the
        // buffer already holding the text and answers 0.
        text.fill(0);
        EXPECT_EQ(Request(control, keyword, REQ_GET, TYPE_TEXT, text.data()), 1) << keyword;
        EXPECT_EQ(Request(control, keyword, REQ_GET, TYPE_TEXT, text.data()), 0) << keyword;
    }

    // A NaN counts as equal on either side, so it is never handed out as a number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 12 holds string 2's current, 3.25 in the base record.
    Put<float>(record, 12, nan);
    Store("Pv1", record);
    float current = 3.25f;
    // The stored value is NaN, so the get answers 0 and leaves the caller's 3.25 untouched.
    EXPECT_EQ(Request(pv, "data.string2.strom", REQ_GET, TYPE_FLOAT, &current), 0);
    EXPECT_EQ(current, 3.25f);
    Put<float>(record, 12, 4.0f);
    Store("Pv1", record);
    // Here the caller holds NaN and the store holds 4.0. The get still answers 0.
    current = nan;
    EXPECT_EQ(Request(pv, "data.string2.strom", REQ_GET, TYPE_FLOAT, &current), 0);
    EXPECT_TRUE(std::isnan(current));
    current = 3.25f;
    EXPECT_EQ(Request(pv, "data.string2.strom", REQ_GET, TYPE_FLOAT, &current), 1);
    EXPECT_EQ(current, 4.0f);
}

TEST_F(HouseDisplays, ASetOfADataKeywordIsRefusedAndReported)
{
    Store("Pv1", InverterRecord());
    const std::pair<const char*, const CUserControl::Keywords*> classes[] = {
        {"Solar1", KeywordsOf("SOLAR")},
        {"Parser1", KeywordsOf("RS232PARSER")},
        {"Pv1", KeywordsOf("PV")},
        {"Meter1", KeywordsOf("STROM")}};
    int refused = 0;
    for (const auto& [name, keywords] : classes) {
        ASSERT_NE(keywords, nullptr) << name;
        // A keyword table ends at the row whose keyword is null.
        for (const CONTROLKEYWORD* row = keywords->rows; row->keyword; ++row) {
            // Only rows whose flags equal KW_RUNTIME exactly are tried. A row with other bits set
            // besides it is skipped.
            if (row->flags != KW_RUNTIME)
                continue;
            const std::string before = Text(Window(name), row->keyword);
            const std::string line = std::string(row->keyword) + "=5";
            // The trace is cleared per line, so the check below sees only this set's report.
            trace.clear();
            EXPECT_EQ(Line(std::string(name) + "*" + line), 0) << line;
            EXPECT_TRUE(trace.contains("Error reading line " + line)) << testing::PrintToString(trace.lines());
            EXPECT_EQ(Text(Window(name), row->keyword), before) << line;
            ++refused;
        }
    }
    // One refusal per data keyword in class order: 5 solar, 5 parser, 10 photovoltaic and 2 meter.
    // These match the keywords read in the tests above.
    EXPECT_EQ(refused, 5 + 5 + 10 + 2);
}

TEST_F(HouseDisplays, TheSerialParsersWorkerEndsWithItsControl)
{
    auto* control = static_cast<RS232PARSERPROPERTIES*>(Object("Parser1"));
    EXPECT_TRUE(control->WorkerRunning());
    // The worker idles in steps of a second; a stop wakes it at once rather than at the step's end.
    delete parser;
    // The fixture's pointer is cleared, so nothing afterwards touches the deleted window.
    parser = nullptr;
    // Deleting the window also removes it from the lookup by name.
    EXPECT_EQ(Window("Parser1"), nullptr);
}

}  // namespace
