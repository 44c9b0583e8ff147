#pragma once
// The curve-fit control: loads up to 201 measured values from a text file, fits a constant plus
// two decaying exponentials to them on the engine's fit thread and shows the points and the
// fitted curve. Start values, rho and epsilon are keywords; the results, the residual and the
// state are read-only keywords.

#include "curvefit/CCurveFitEngine.h"
#include "CUserControl.h"

#include <atomic>
#include <memory>
#include <string>

class IAPPROXIMATIONPROPERTIES : public CUserControl {
public:
    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;

    IAPPROXIMATIONPROPERTIES();
    // Stops this control's fit if it still runs: it tells the control of its end.
    ~IAPPROXIMATIONPROPERTIES() override;

    long OnTimer(UINT code, long param) override;
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnPropertyClick() override { return false; }
    void OnLeftButtonUp() override {}
    void PaintFace(QPainter& dc, const QSize& client) override;

private:
    static const CONTROLKEYWORD s_keywords[];

    template <int K>
    static BOOL EndRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    template <int K>
    static BOOL StartRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL AdoptSizeRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL DroppedConnectionRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL EpsilonRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL ErrorRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL FileNameRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL FitToFunctionRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL RhoRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);
    static BOOL StateRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control);

    // Reads the file's values and starts a fit over them; false when the file does not open.
    bool LoadAndFit(const char* name);
    void Resize(int width, int height);
    void TellPropertyWindow();

    std::atomic<int> m_finished{0};  // set by the fit thread when this control's run has ended
    int m_shown = 0;                 // a fit has finished: points and curve are drawn
    std::string m_fileName;
    std::shared_ptr<const CCurveFitEngine::Run> m_fit;  // the recorded fit, until the timer sees it end
};
