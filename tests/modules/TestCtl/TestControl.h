#pragma once
// The object behind a TESTCTL window: a few text and counter keywords in a linear table.

#include "basalt.h"

class TestControl final : public HOSTINFO {
public:
    long OnLoad(UINT code, long line) override;
    long OnSave(UINT saveCode, long file) override;
    long OnTimer(UINT code, long param) override;
    long OnMessage(UINT code, long request) override;

    void CountDoubleClick() { ++m_clickCount; }

private:
    static BOOL Gain(REQUESTITEM* request, TestControl* control);
    static BOOL Text(REQUESTITEM* request, TestControl* control);
    static BOOL LoadCount(REQUESTITEM* request, TestControl* control);
    static BOOL TimerCount(REQUESTITEM* request, TestControl* control);
    static BOOL ClickCount(REQUESTITEM* request, TestControl* control);
    static const KEYWORDENTRY_T<TestControl> s_keywords[];

    // Row of the keyword, or the terminating row (no handler) when it is not in the table.
    static uint32_t FindRow(const char* keyword);
    static uint32_t RowCount();
    HWND TraceWindow() const { return m_pParent ? m_pParent->m_hTraceWnd : nullptr; }

    std::string m_gain = "0";
    std::string m_text;
    int m_loadCount = 0;
    int m_timerCount = 0;
    int m_clickCount = 0;
};
