// The heating-controller control placed on a page and reached through its keywords, as other
// objects, project lines and the interpreter reach it. The gateway is silent here: the values are
// those the keywords set.
#include "HeatingControlPage.h"

namespace {

// Every test works on the page's heating control `heat` from the base fixture, without a gateway
// sending.
class Logamatic : public HeatingControlPage {};

TEST_F(Logamatic, ClassesAndDefaults)
{
    EXPECT_EQ(a_GetClassModule("LOGAMATIC"), a_GetModuleByName("KeloSupportLib"));
    EXPECT_EQ(a_GetClassModule("LOGAMATICINFO"), a_GetModuleByName("KeloSupportLib"));
    // The timer is 10000, and the interval keyword reads the same number as text.
    EXPECT_EQ(Object("Heat1")->m_dwTimer, 10000u);
    EXPECT_EQ(Text("interval"), "10000");
    // Nothing received yet: a switch point reads Monday, off, 0:00.
    EXPECT_EQ(Text("data.hk2.sp41"), "Mo 0  0:00");
    // The remaining amount reads with one decimal even when zero.
    EXPECT_EQ(Text("data.restmenge"), "0.0");
}

TEST_F(Logamatic, KeywordMissesAndReadOnlyPoints)
{
    // The second circuit answers sp41 but has no sp42, while data.hk1.sp42 is set below.
    EXPECT_EQ(Line("data.hk2.sp42=Mo 1 6:00"), 0);
    EXPECT_TRUE(trace.contains("Logamatic Keyword not found: data.hk2.sp42"));
    // Read-only points refuse a set. Line answers 0, and the trace names the refused line.
    for (const char* line : {"data.aussen=5", "data.restmenge=3", "data.brennerlaufzeit=1:00"}) {
        trace.clear();
        EXPECT_EQ(Line(line), 0) << line;
        EXPECT_TRUE(trace.contains(std::string("Error reading line ") + line)) << line;
    }
    EXPECT_EQ(Text("data.aussen"), "0");
}

TEST_F(Logamatic, SettableValuesAndTheirForms)
{
    struct Case {
        const char* line;
        const char* keyword;
        const char* text;
        int integer;
    };
    // Out-of-range values are brought in, as the cases show: the circulation time 20 reads 15 and
    // -4 reads 0, the hot-water set point 300 reads 44, and hot water 5 reads 1. For circulation,
    // 12 reads "Ein" as 9, "Ein" gives 7, and 3 reads as "3 x 3 min/h".
    const Case cases[] = {
        {"data.zirkulationszeit=20", "data.zirkulationszeit", "15", 15},
        {"data.zirkulationszeit=-4", "data.zirkulationszeit", "0", 0},
        {"data.zirkulation=12", "data.zirkulation", "Ein", 9},
        {"data.zirkulation=3", "data.zirkulation", "3 x 3 min/h", 3},
        {"data.zirkulation=aus", "data.zirkulation", "Aus", 0},
        {"data.zirkulation=Ein", "data.zirkulation", "Ein", 7},
        {"data.warmwasser=5", "data.warmwasser", "1", 1},
        {"data.warmwassersoll=300", "data.warmwassersoll", "44", 44},
        {"data.hk1.sommerab=17", "data.hk1.sommerab", "17", 17},
        {"data.warmwassermin=40", "data.warmwassermin", "40", 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.line), 1) << c.line;
        EXPECT_EQ(Text(c.keyword), c.text) << c.line;
        EXPECT_EQ(Integer(c.keyword), c.integer) << c.line;
        // Each value also answers as a float equal to its integer.
        EXPECT_FLOAT_EQ(Real(c.keyword), float(c.integer)) << c.line;
    }
    // A text that is no number changes nothing.
    EXPECT_EQ(Line("data.zirkulation=bald"), 0);
    // Still 7 from the last "Ein" case.
    EXPECT_EQ(Integer("data.zirkulation"), 7);
    float real = 4.9f;
    // A float set drops the fraction: 4.9 becomes 4.
    EXPECT_EQ(Request(heat, "data.zirkulationszeit", REQ_SET, TYPE_FLOAT, &real), 1);
    EXPECT_EQ(Integer("data.zirkulationszeit"), 4);
}

TEST_F(Logamatic, SwitchPointsByText)
{
    struct Case {
        const char* keyword;
        const char* value;
        const char* reads;
    };
    // An unknown day "xx" reads "-". A day alone fills in off and 0:00. A lower-case day is
    // capitalised. Hours below 10 are padded with a space, as in " 6:30".
    for (const Case& c :
         {Case{"data.hk1.sp1", "Fr 1 22:10", "Fr 1 22:10"}, Case{"data.hk1.sp2", "xx 1 6:30", "- 1  6:30"},
          Case{"data.hk2.sp41", "Mo", "Mo 0  0:00"}, Case{"data.hk1.sp42", "so 1 23:50", "So 1 23:50"}}) {
        EXPECT_EQ(SetText(c.keyword, c.value), 1) << c.keyword;
        EXPECT_EQ(Text(c.keyword), c.reads) << c.keyword;
    }
    // Neighbours in one block stay as they were; switch points take no integers.
    EXPECT_EQ(Text("data.hk1.sp3"), "Mo 0  0:00");
    int value = 0;
    // Switch points answer 0 to both the integer get and the integer set.
    EXPECT_EQ(Request(heat, "data.hk1.sp1", REQ_GET, TYPE_INT, &value), 0);
    EXPECT_EQ(Request(heat, "data.hk1.sp1", REQ_SET, TYPE_INT, &value), 0);
}

TEST_F(Logamatic, AGetAnswersOneOnlyForAChangedValue)
{
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    // The empty buffer differs from "Aus", so the first get answers 1 and fills it.
    EXPECT_EQ(Request(heat, "data.zirkulation", REQ_GET, TYPE_TEXT, buffer.data()), 1);
    EXPECT_STREQ(buffer.data(), "Aus");
    EXPECT_EQ(Request(heat, "data.zirkulation", REQ_GET, TYPE_TEXT, buffer.data()), 0);
    int integer = 0;
    // The caller's 0 equals the current value, so nothing is answered.
    EXPECT_EQ(Request(heat, "data.zirkulation", REQ_GET, TYPE_INT, &integer), 0);
    ASSERT_EQ(Line("data.zirkulation=2"), 1);
    EXPECT_EQ(Request(heat, "data.zirkulation", REQ_GET, TYPE_TEXT, buffer.data()), 1);
    EXPECT_STREQ(buffer.data(), "2 x 3 min/h");
    EXPECT_EQ(Request(heat, "data.zirkulation", REQ_GET, TYPE_INT, &integer), 1);
    EXPECT_EQ(integer, 2);
}

TEST_F(Logamatic, InfoOpensAndClosesTheOnePopup)
{
    auto popup = [] { return a_FindTopLevelWindow("LOGAMATICINFO", "LogamaticInfo"); };
    // A text that is no number is refused and opens nothing.
    EXPECT_EQ(SetText("info", "bitte"), 0);
    EXPECT_EQ(popup(), nullptr);
    // Each numeric set toggles the popup, whatever the number: "0" opens it, "1" closes it, and
    // "1" opens it again.
    EXPECT_EQ(SetText("info", "0"), 1);
    HWND open = popup();
    ASSERT_NE(open, nullptr);
    // The popup is 330 by 140 and a child of the control.
    EXPECT_EQ(open->size(), QSize(330, 140));
    EXPECT_EQ(open->parentWidget(), heat);
    EXPECT_EQ(SetText("info", "1"), 1);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(SetText("info", "1"), 1);
    EXPECT_NE(popup(), nullptr);
    // It goes with the control's window.
    delete heat;
    EXPECT_EQ(popup(), nullptr);
}

}  // namespace
