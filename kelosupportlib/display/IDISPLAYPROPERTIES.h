#pragma once
// The scope display: every "interval" milliseconds it asks its connected producer for samples
// (data type 37) and shows them as a spectrum or a triggered time trace; with the library's
// display picture it shows the magnitude curve of its two EQ sections instead, which the mouse
// edits (left drag: the second section's frequency; middle button: the first section's bypass).

#include "display/CScopeAnalyzer.h"
#include "CUserControl.h"
#include "display/FILTERRESPONSE.h"
#include "display/SAMPLEBUFFER.h"

#include <vector>

class QPolygon;

class __attribute__((visibility("default"))) IDISPLAYPROPERTIES : public CUserControl {
public:
    enum Mode : int32_t { TIME = 0, SPECTRUM = 1 };
    using POINT32 = CScopeAnalyzer::POINT32;

    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;

    IDISPLAYPROPERTIES();
    ~IDISPLAYPROPERTIES() override = default;

    void OnCreate(const CREATESTRUCT& cs) override;
    long OnTimer(UINT code, long param) override;
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM keys, int x, int y) override;
    void OnLeftButtonUp() override;
    bool OnPropertyClick() override { return false; }
    void PaintFace(QPainter& dc, const QSize& client) override;

    Mode GetMode() const { return m_mode; }
    const std::vector<POINT32>& TracePoints() const { return m_trace; }
    const FILTERRESPONSE& Response() const { return m_response; }

private:
    static BOOL FftRow(REQUESTITEM* request, IDISPLAYPROPERTIES* control);
    static BOOL FileNameRow(REQUESTITEM* request, IDISPLAYPROPERTIES* control);
    static const CONTROLKEYWORD s_keywords[];

    // Turns the samples just received into the trace; false when they do not cover it.
    bool ComputeDisplay(int h);
    void Repaint(bool now);
    static void PaintLine(QPainter& dc, const QSize& size, const QPolygon& line);

    FILTERRESPONSE m_response;
    uint32_t m_lastRequest = 0;
    uint32_t m_rememberedCount = 0;
    std::vector<POINT32> m_trace;
    SAMPLEBUFFER m_samples;
    CScopeAnalyzer m_analyzer;
    Mode m_mode = SPECTRUM;
};
