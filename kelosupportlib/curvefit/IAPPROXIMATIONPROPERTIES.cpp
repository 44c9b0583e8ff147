#include "curvefit/IAPPROXIMATIONPROPERTIES.h"

#include "CommonRow.h"
#include "PlainFile.h"
#include "TextRequest.h"
#include "WindowFunctions.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kInterval = 250;
constexpr uint16_t kControlType = 3;
constexpr LRESULT kControlKind = 5;
constexpr size_t kLineSize = 4096;
constexpr const char* kFunctionText = "y(i)=A+B*exp(-i*C)+D*exp(-i*E)";
// The largest magnitude of a value taken from a file: the squared errors of 200 such values still
// add up to a finite sum.
constexpr double kLargestMagnitude = 1e150;

CCurveFitEngine& Engine() { return CCurveFitEngine::Shared(); }

std::string Format(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

std::string SizeText(int width, int height)
{
    char text[32];
    snprintf(text, sizeof text, "%dx%d", width, height);
    return text;
}

// A finite number read from the start of the text.
bool ParseNumber(const char* text, double& value)
{
    double number = 0;
    if (sscanf(text, "%lf", &number) != 1 || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// A number through its getter and setter: "%lf" in, `format` out; a set without a number is not
// handled.
template <class Get, class Set>
BOOL NumberRow(REQUESTITEM* request, const char* format, Get get, Set set)
{
    if (IsTextGet(request))
        return PutText(request, Format(format, get()));
    double value = 0;
    if (!IsTextSet(request) || !ParseNumber(TextOf(request), value))
        return 0;
    set(value);
    return 1;
}

BOOL ReadOnlyRow(REQUESTITEM* request, const std::string& text)
{
    return IsTextGet(request) ? PutText(request, text) : 0;
}

// A pixel coordinate of a value that may be far outside the picture, or no number at all.
int Pixel(double value)
{
    return std::isnan(value) ? 0 : int(std::trunc(std::clamp(value, -1e6, 1e6)));
}

}  // namespace

// The module's engine, for tests that hold a run with its hook. Its functions that are not in its
// header are offered beside it, so that a test that loads the module calls the module's own code.
MODULE_EXPORT CCurveFitEngine* CurveFitEngineOfModule() { return &CCurveFitEngine::Shared(); }
MODULE_EXPORT void CurveFitWaitOfModule() { CCurveFitEngine::Shared().WaitForFit(); }
MODULE_EXPORT void CurveFitTestHookOfModule(CCurveFitEngine::TestHook hook)
{
    CCurveFitEngine::Shared().SetTestHook(std::move(hook));
}
MODULE_EXPORT double CurveFitLargestValueOfModule() { return CCurveFitEngine::Shared().LargestValue(); }

template <int K>
BOOL IAPPROXIMATIONPROPERTIES::EndRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return ReadOnlyRow(request, Format("%.7lf", Engine().Result(K)));
}

template <int K>
BOOL IAPPROXIMATIONPROPERTIES::StartRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return NumberRow(
        request, "%.7lf", [] { return Engine().StartValue(K); }, [](double v) { Engine().SetStartValue(K, v); });
}

template <BOOL (*Handler)(REQUESTITEM*, IAPPROXIMATIONPROPERTIES*)>
constexpr auto Row = &KeywordRow<IAPPROXIMATIONPROPERTIES, Handler>;

// Sorted by byte value: the look-up halves the range.
const CONTROLKEYWORD IAPPROXIMATIONPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    {"EndA", Row<&EndRow<0>>, KW_INFO},
    {"EndB", Row<&EndRow<1>>, KW_INFO},
    {"EndC", Row<&EndRow<2>>, KW_INFO},
    {"EndD", Row<&EndRow<3>>, KW_INFO},
    {"EndE", Row<&EndRow<4>>, KW_INFO},
    {"StartA", Row<&StartRow<0>>, KW_SAVED},
    {"StartB", Row<&StartRow<1>>, KW_SAVED},
    {"StartC", Row<&StartRow<2>>, KW_SAVED},
    {"StartD", Row<&StartRow<3>>, KW_SAVED},
    {"StartE", Row<&StartRow<4>>, KW_SAVED},
    {"adoptsize", Row<&AdoptSizeRow>, KW_SAVED},
    {"connection", Row<&DroppedConnectionRow>, KW_COMMAND},
    {"epsilon", Row<&EpsilonRow>, KW_SAVED},
    {"error", Row<&ErrorRow>, KW_INFO},
    {"filename", Row<&FileNameRow>, KW_SAVED},
    {"fittofunction", Row<&FitToFunctionRow>, KW_SAVED},
    CommonRow::Interval,
    CommonRow::Layer,
    {"rho", Row<&RhoRow>, KW_SAVED},
    {"state", Row<&StateRow>, KW_INFO},
    CommonRow::End,
};

const CUserControl::Keywords IAPPROXIMATIONPROPERTIES::KEYWORDS{s_keywords, Lookup::Halving,
                                                                "Approximation Keyword not found: %s\n"};

IAPPROXIMATIONPROPERTIES::IAPPROXIMATIONPROPERTIES() : CUserControl(KEYWORDS)
{
    m_dwTimer = kInterval;
    m_wType = kControlType;
}

IAPPROXIMATIONPROPERTIES::~IAPPROXIMATIONPROPERTIES()
{
    if (m_fit)
        Engine().EndFit(m_fit);
}

// ---- keywords -------------------------------------------------------------------------------

BOOL IAPPROXIMATIONPROPERTIES::AdoptSizeRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control)
{
    RECT& rect = control->m_rcPosition;
    if (IsTextGet(request))
        return PutText(request, SizeText(rect.right - rect.left, rect.bottom - rect.top));
    if (!IsTextSet(request))
        return 0;
    int width = 0;
    int height = 0;
    const int numbers = sscanf(TextOf(request), "%dx%d", &width, &height);
    if (numbers < 1 || width < 0 || (numbers == 2 && height < 0))
        return 0;
    if (numbers == 1) {
        height = rect.bottom - rect.top;
        // The caller's text shows the size the control took.
        if (request->pValue)
            PutText(request, SizeText(width, height));
    }
    control->Resize(width, height);
    return 1;
}

BOOL IAPPROXIMATIONPROPERTIES::DroppedConnectionRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return IsTextSet(request) ? 1 : 0;
}

BOOL IAPPROXIMATIONPROPERTIES::EpsilonRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return NumberRow(
        request, "%.15lf", [] { return Engine().Epsilon(); }, [](double v) { Engine().SetEpsilon(v); });
}

BOOL IAPPROXIMATIONPROPERTIES::RhoRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return NumberRow(
        request, "%.7lf", [] { return Engine().Rho(); }, [](double v) { Engine().SetRho(v); });
}

BOOL IAPPROXIMATIONPROPERTIES::ErrorRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return ReadOnlyRow(request, Format("%.15lf", Engine().Residual()));
}

BOOL IAPPROXIMATIONPROPERTIES::FileNameRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, control->m_fileName);
    return IsTextSet(request) && control->LoadAndFit(TextOf(request)) ? 1 : 0;
}

BOOL IAPPROXIMATIONPROPERTIES::FitToFunctionRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES*)
{
    return ReadOnlyRow(request, kFunctionText);
}

BOOL IAPPROXIMATIONPROPERTIES::StateRow(REQUESTITEM* request, IAPPROXIMATIONPROPERTIES* control)
{
    return ReadOnlyRow(request, control->m_fit ? "calculating" : "ready");
}

// ---- the fit --------------------------------------------------------------------------------

bool IAPPROXIMATIONPROPERTIES::LoadAndFit(const char* name)
{
    std::string path = name;
    a_MakeFullPathName2(path);
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenPlainFileStream(path.c_str()), &fclose);
    if (!file) {
        TRACE("Approximation: can't open %s\n", path.c_str());
        return false;
    }
    m_fileName = LineSafe(name);

    CCurveFitEngine::Values values{};
    char line[kLineSize];
    for (int i = 0; i < CCurveFitEngine::VALUES && fgets(line, sizeof line, file.get()); ++i) {
        double value = 0;
        if (sscanf(line, "%lf", &value) != 1)
            continue;  // an unreadable line counts as 0
        if (std::isfinite(value) && std::fabs(value) <= kLargestMagnitude)
            values[size_t(i)] = value;
        else
            TRACE("Approximation: value %d of %s is not a finite number within +-%g, 0 taken\n", i,
                  m_fileName.c_str(), kLargestMagnitude);
    }
    file.reset();

    // Stops a fit that runs over the shared state (it may tell this control of its end), then
    // starts this one.
    Engine().LoadData(values);
    m_finished.store(0);
    m_shown = 0;
    m_fit = Engine().StartFit([this] { m_finished.store(1, std::memory_order_release); });
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

long IAPPROXIMATIONPROPERTIES::OnTimer(UINT, long)
{
    if (m_hWnd && QWidget::mouseGrabber() == m_hWnd)
        return 0;
    if (m_fit && m_fit->ended.load(std::memory_order_acquire)) {
        m_fit.reset();
        TellPropertyWindow();
    }
    if (m_finished.exchange(0, std::memory_order_acquire)) {
        TellPropertyWindow();
        m_shown = 1;
        if (m_hWnd)
            m_hWnd->repaint();
    }
    return 0;
}

void IAPPROXIMATIONPROPERTIES::TellPropertyWindow()
{
    a_NotifyChanged(this);
}

// ---- window -------------------------------------------------------------------------------

void IAPPROXIMATIONPROPERTIES::Resize(int width, int height)
{
    m_rcPosition.right = m_rcPosition.left + width;
    m_rcPosition.bottom = m_rcPosition.top + height;
    if (m_hWnd)
        m_hWnd->resize(width, height);
}

LRESULT IAPPROXIMATIONPROPERTIES::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP_CONTROLKIND)
        return kControlKind;
    return CUserControl::WindowMessage(message, wParam, lParam);
}

// Drawn straight into the window, whose paint is already buffered: a picture of the whole
// control would take as much memory as its line asks.
void IAPPROXIMATIONPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    const int width = client.width();
    const int height = client.height();
    dc.fillRect(QRect(QPoint(), client), Qt::black);
    if (!m_shown)
        return;
    const int n = CCurveFitEngine::VALUES;
    const double sx = n < width ? double(width) / n : 1;
    // A largest value that is not above 0 would turn the picture over or divide by 0.
    const double largest = Engine().LargestValue();
    const double sy = largest > 0 ? height / largest : 1;
    dc.setPen(QPen(QColor(0, 255, 0), 1));
    for (int i = 1; i < n; ++i) {
        const int x = Pixel(i * sx);
        const int y = height - Pixel(sy * Engine().Data(i));
        dc.drawLine(x - 3, y, x + 3, y);
        dc.drawLine(x, y - 3, x, y + 3);
    }
    dc.setPen(QPen(Qt::white, 1));
    for (int x = 0; x < width; ++x)
        dc.drawPoint(x, height - Pixel(sy * Engine().Model(x / sx)));
}
