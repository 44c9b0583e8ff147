// The values of "bitmap=" and "textbox=" lines: each of the three forms, the order in which they
// are tried, and values that give too few fields.
#include "PlacedObjectValue.h"

#include <gtest/gtest.h>

namespace {

using Form = PlacedObjectValue::Form;

struct BitmapCase {
    const char* value;
    Form form;
    int x, y, width, height;
    const char* name;
    uint32_t layers;
    const char* picture;
    const char* application;
};

TEST(PlacedObjectValue, BitmapForms)
{
    const BitmapCase cases[] = {
        {"10,20,30x40,Logo", Form::Named, 10, 20, 30, 40, "Logo", 0, "", ""},
        {"-5, 7,30x40,My Logo\"ignored", Form::Named, -5, 7, 30, 40, "My Logo", 0, "", ""},
        {"0,2,5 10,20,1x1,Bitmaps\\a.png", Form::LayerList, 10, 20, 1, 1, "", 0b100101, "Bitmaps\\a.png", ""},
        {"1-3  0,0,0x0,pic.png\"notes.txt", Form::LayerList, 0, 0, 0, 0, "", 0b1110, "pic.png", "notes.txt"},
        // A single layer number counts from 0: layer 1 is the second layer.
        {"1,5,5,1x1,pic.bmp", Form::LayerNumber, 5, 5, 1, 1, "", 0b10, "pic.bmp", ""},
        {"0,0,0,1x1,My Pictures/p q.png\"run me.sh x", Form::LayerNumber, 0, 0, 1, 1, "", 1, "My Pictures/p q.png",
         "run me.sh x"},
        {"31,1,2,3x4,p.png", Form::LayerNumber, 1, 2, 3, 4, "", 0x80000000u, "p.png", ""},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.value);
        const auto parsed = ParseBitmapValue(c.value);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->form, c.form);
        EXPECT_EQ(parsed->x, c.x);
        EXPECT_EQ(parsed->y, c.y);
        EXPECT_EQ(parsed->width, c.width);
        EXPECT_EQ(parsed->height, c.height);
        EXPECT_EQ(parsed->name, c.name);
        EXPECT_EQ(parsed->layers, c.layers);
        EXPECT_EQ(parsed->picture, c.picture);
        EXPECT_EQ(parsed->application, c.application);
    }
}

struct TextboxCase {
    const char* value;
    Form form;
    int x, y;
    uint32_t layers;
    COLORREF colour;
    const char* caption;
    const char* font;
    const char* application;
};

TEST(PlacedObjectValue, TextboxForms)
{
    const TextboxCase cases[] = {
        {"10,20,30x40,Title", Form::Named, 10, 20, 0, 0, "", "", ""},
        {"0,3 10,20,100x30 0xff \"Zones, all\" Sans,12,bold", Form::LayerList, 10, 20, 0b1001, 0xff, "Zones, all",
         "Sans,12,bold", ""},
        {"2 4,5,0x0 FF00 \"Line 1\\nLine 2\"Serif,9\"manual.pdf", Form::LayerList, 4, 5, 0b100, 0xff00,
         "Line 1\\nLine 2", "Serif,9", "manual.pdf"},
    };
    for (const TextboxCase& c : cases) {
        SCOPED_TRACE(c.value);
        const auto parsed = ParseTextboxValue(c.value);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->form, c.form);
        EXPECT_EQ(parsed->x, c.x);
        EXPECT_EQ(parsed->y, c.y);
        EXPECT_EQ(parsed->layers, c.layers);
        EXPECT_EQ(parsed->textColor, c.colour);
        EXPECT_EQ(parsed->caption, c.caption);
        EXPECT_EQ(parsed->font, c.font);
        EXPECT_EQ(parsed->application, c.application);
    }
}

TEST(PlacedObjectValue, ValuesWithTooFewFieldsMatchNoForm)
{
    const char* const bitmaps[] = {
        "",
        "10,20,30x40",         // no name
        "10,20,30x40,",        // empty name
        "10,20,30,40,Logo",    // form 3 read as layer 10 at 20,30 size 40x? : no 'x'
        "0 10,20,30x40,",      // form 2 without a picture
        "0 10,20,30x40\"a",    // form 2 without the comma before the picture
        "32,0,0,1x1,p.png",    // no layer 32
        "-1,0,0,1x1,p.png",
        "1,0,0,1x1,\"app",     // picture empty
        "x,0,0,1x1,p.png",
        "10,20,99999999999x1,Logo",
    };
    for (const char* value : bitmaps)
        EXPECT_FALSE(ParseBitmapValue(value)) << value;
    EXPECT_FALSE(ParseBitmapValue(nullptr));

    const char* const textboxes[] = {
        "",
        "0 10,20,30x40",                          // nothing after the position
        "0 10,20,30x40 ff",                       // no caption
        "0 10,20,30x40 ff \"\" Sans,10",          // empty caption
        "0 10,20,30x40 ff \"open Sans,10",        // caption not closed
        "0 10,20,30x40 ff \"Hi\"",                // no font
        "0 10,20,30x40 zz \"Hi\" Sans,10",        // colour not hex
        "0 10,20,30x40 0x \"Hi\" Sans,10",
        "0,10,20,30x40 ff \"Hi\" Sans,10",        // the layer number takes a blank, not a comma
    };
    for (const char* value : textboxes)
        EXPECT_FALSE(ParseTextboxValue(value)) << value;
}

}  // namespace
