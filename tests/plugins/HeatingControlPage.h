#pragma once
// A page with one heating-controller control "Heat1", and its keywords read and set through the
// control's window as other objects do.

#include "ControlPage.h"

#include <string>

class HeatingControlPage : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        Load("control=0x00000000 LOGAMATIC \"Heat1\" 0x50000000 10,10,64x64\n");
        heat = Window("Heat1");
        ASSERT_NE(heat, nullptr) << testing::PrintToString(trace.lines());
    }

    using ControlPage::Text;
    std::string Text(const char* keyword) { return Text(heat, keyword); }
    int Integer(const char* keyword)
    {
        int value = -12345;
        Request(heat, keyword, REQ_GET, TYPE_INT, &value);
        return value;
    }
    float Real(const char* keyword)
    {
        float value = -12345.0f;
        Request(heat, keyword, REQ_GET, TYPE_FLOAT, &value);
        return value;
    }
    LRESULT SetText(const char* keyword, std::string value)
    {
        return Request(heat, keyword, REQ_SET, TYPE_TEXT, value.data());
    }
    // A project line for the control, as the document passes it: its answer.
    long Line(const std::string& line)
    {
        const std::string text = "Heat1*" + line;
        return root.OnLoad(1, reinterpret_cast<long>(text.c_str()));
    }

    HWND heat = nullptr;
};
