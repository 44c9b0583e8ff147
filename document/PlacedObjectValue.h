#pragma once
// The values of the lines that create drawn page objects ("bitmap=", "textbox="), read into their
// parts. Three forms are tried in order, and the first that gives all of its fields wins:
//   1. x,y,wxh,name                       (the object's own saved line; its keywords follow)
//   2. <layer list> x,y,wxh,...           (a layer list word, a blank, then the object's data)
//   3. <layer number>,x,y,wxh,...         (bitmaps; textboxes: "<n> x,y,wxh ...") one layer, from 0
// The data of forms 2 and 3: for a bitmap the picture file up to a double quote, then the link;
// for a textbox the text colour in hex, the caption in double quotes, the font text up to a
// double quote, then the link.

#include "wintypes.h"

#include <cstdint>
#include <optional>
#include <string>

struct PlacedObjectValue {
    enum class Form { Named = 1, LayerList = 2, LayerNumber = 3 };

    Form form = Form::Named;
    int x = 0, y = 0, width = 0, height = 0;
    std::string name;         // form 1 only
    uint32_t layers = 0;      // forms 2 and 3: bit n = layer n counted from 0
    std::string picture;      // bitmap forms 2 and 3
    std::string application;  // forms 2 and 3; may be empty
    COLORREF textColor = 0;   // textbox forms 2 and 3
    std::string caption;      // textbox forms 2 and 3, as written (with "\n" and "\t")
    std::string font;         // textbox forms 2 and 3

    RECT Rect() const { return RECT{x, y, x + width, y + height}; }
};

// Empty when no form gives all of its fields.
std::optional<PlacedObjectValue> ParseBitmapValue(const char* value);
std::optional<PlacedObjectValue> ParseTextboxValue(const char* value);
