// Parts of the wall-panel module alone: the create-stations dialog's rules, the stations' tool tip
// and their pictures.
#include "CStationPictures.h"
#include "CStationToolTip.h"
#include "CreateDeviceRules.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// CheckCreateFields checks the count first, then the start address, then whether the stations fit
// below address 250. For example, 4000000000 from 300 only gets the count message and keeps 300. 5
// from 249 is cut to 2, which gives 249 and 250. 64 from 188 becomes 63, and 64 from 187 ends
// exactly at 250 and passes. A zero count closes with no message.
TEST(CreateStationRules, OkChecksCountThenAddressThenRoom)
{
    // Expected message and caption, the count and start address written back, and whether the
    // dialog may close.
    struct Case {
        uint32_t count, startAddress;
        const char* text;  // null: no message
        const char* caption;
        uint32_t newCount, newStart;
        bool closes;
    };
    const char* kCount = "Number of devices to create";
    const Case cases[] = {
        {0, 0, nullptr, nullptr, 0, 0, true},
        {64, 1, nullptr, nullptr, 64, 1, true},
        {1, 250, nullptr, nullptr, 1, 250, true},
        {65, 1, "Max. 64 devices could be created at the same time!", kCount, 64, 1, false},
        {4000000000u, 300, "Max. 64 devices could be created at the same time!", kCount, 64, 300, false},
        {64, 251, "Address out of range!", "Invalid address", 64, 1, false},
        {5, 249, "Limiting number of devices to maximum address!", kCount, 2, 249, true},
        {2, 250, "Limiting number of devices to maximum address!", kCount, 1, 250, true},
        {64, 188, "Limiting number of devices to maximum address!", kCount, 63, 188, true},
        {64, 187, nullptr, nullptr, 64, 187, true},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, for example "65 from 1".
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.startAddress);
        const CreateFieldsCheck check = CheckCreateFields(c.count, c.startAddress);
        EXPECT_STREQ(check.text, c.text);
        EXPECT_STREQ(check.caption, c.caption);
        EXPECT_EQ(check.count, c.newCount);
        EXPECT_EQ(check.startAddress, c.newStart);
        EXPECT_EQ(check.closes, c.closes);
    }
}

// Only an Existing target with an index inside the list fills szMatrixDevice. Every other case
// must leave it empty, including a name too long to fit.
TEST(CreateStationRules, RequestNamesTheSelectedDeviceOnlyForExisting)
{
    // The longest name that is still copied, and one character more, which is expected to come
    // back empty.
    const std::string longest(VEXO_DEVICE_NAME_SIZE - 2, 'L');
    const std::string tooLong(VEXO_DEVICE_NAME_SIZE - 1, 'L');
    struct Case {
        CCreateDeviceForm::Target target;
        int device;
        std::string expected;
    };
    const Case cases[] = {
        {CCreateDeviceForm::Existing, 1, "Z2"},
        {CCreateDeviceForm::New, 1, ""},
        {CCreateDeviceForm::Existing, -1, ""},
        {CCreateDeviceForm::NoTarget, 0, ""},
        {CCreateDeviceForm::Existing, 2, longest},
        {CCreateDeviceForm::Existing, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CCreateDeviceForm form;
        form.devices = {"Z1", "Z2", longest, tooLong};
        form.target = c.target;
        form.device = c.device;
        auto request = std::make_unique<VexoCreateRequest>();
        // Filled with "stale" so that an empty result shows the field was cleared rather than left
        // alone.
        strcpy(request->szMatrixDevice, "stale");
        ASSERT_TRUE(ConfirmCreateForm(form, *request));
        EXPECT_EQ(request->szMatrixDevice, c.expected);
        // The form's count and start address are never set here, and the request still carries 1
        // and 1.
        EXPECT_EQ(request->dwCount, 1u);
        EXPECT_EQ(request->dwStartAddress, 1u);
    }
}

// Every station shows its tip in the one tip window, lines kept as they are written.
TEST(StationToolTip, ShowsTheTextOfTheToolUnderTheMouse)
{
    CStationToolTip tip;
    auto station = std::make_unique<QWidget>();
    station->resize(29, 66);
    station->show();
    // Hides any earlier tip first, so QToolTip::text() can only come from this event.
    auto hover = [&] {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), station->mapToGlobal(QPoint(5, 5)));
        return QApplication::sendEvent(station.get(), &event);
    };

    // Each AddTool for the same widget replaces its text, as the second call shows.
    tip.AddTool(station.get(), "Vexo_1 <address 3>\nonline");
    EXPECT_TRUE(hover());
    EXPECT_EQ(QToolTip::text(), CStationToolTip::TipText("Vexo_1 <address 3>\nonline"));
    // The tip text is escaped for rich text: the angle brackets become entities, while the newline
    // survives as written.
    EXPECT_NE(QToolTip::text().indexOf("&lt;address 3&gt;\nonline"), -1) << QToolTip::text().toStdString();
    tip.AddTool(station.get(), "offline");
    EXPECT_TRUE(hover());
    EXPECT_EQ(QToolTip::text(), CStationToolTip::TipText("offline"));
    QToolTip::hideText();
}

// Symbol and lamps have their sizes and show through where they are magenta: the lamps at
// their corners, the symbol nowhere inside its housing.
TEST(StationPictures, SizesAndTransparentPixels)
{
    const CStationPictures pictures;
    const QColor transparent = QColor::fromRgb(CStationPictures::TRANSPARENT_COLOR);
    struct Case {
        const char* name;
        const QImage& image;
        QSize size;
        // The symbol has no fixed transparent pixel to check, so it uses (-1,-1) and the check is
        // skipped.
        QPoint seeThrough;  // a transparent pixel, or (-1,-1)
        QPoint solid;
    };
    const Case cases[] = {
        {"symbol", pictures.Symbol(), QSize(29, 66), QPoint(-1, -1), QPoint(14, 33)},
        {"online", pictures.OnlineLamp(), QSize(5, 5), QPoint(0, 0), QPoint(2, 2)},
        {"offline", pictures.OfflineLamp(), QSize(5, 5), QPoint(4, 4), QPoint(2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.image.size(), c.size);
        // A 24-bit depth means no alpha channel, so see-through pixels can only be found by their
        // key colour.
        EXPECT_EQ(c.image.depth(), 24);
        if (c.seeThrough.x() >= 0) {
            EXPECT_EQ(c.image.pixelColor(c.seeThrough), transparent);
        }
        EXPECT_NE(c.image.pixelColor(c.solid), transparent);
    }
    // The two lamps must differ at their centre pixel, or a station's state could not be told
    // apart.
    EXPECT_NE(pictures.OnlineLamp().pixelColor(2, 2), pictures.OfflineLamp().pixelColor(2, 2));
}

}  // namespace
