/*
 * Builds the diagnostic page at fixed pixel positions: three value labels, five buttons from
 * kButtons wired to the presenter, and one lamp label per presenter lamp. WM_TIMER reaches
 * OnTimer; when the presenter reports a refresh, Show copies its Display into the widgets, setting
 * only texts and lamp pictures that changed. paintEvent draws the background, section bars and
 * left-column captions that line up with those widgets. The constructor enters the station's tree
 * and the destructor leaves it, handing back the entry result.
 */
#include "CVexoDiagnosticsDlg.h"

#include "VexoFittedText.h"
#include "VexoTreeEntry.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

struct ButtonPlace {
    int id;
    const char* text;
    QRect place;
    bool checkable;
};
// The order must match m_buttons: the connects below take index 0 as reset, 1 as off, 2 as
// diagnostic, 3 as firmware update and 4 as reset flags.
constexpr ButtonPlace kButtons[] = {
    {CVexoDiagnosticsDlg::IDC_RESET, "RESET Vexo", QRect(0, 110, 150, 23), false},
    {CVexoDiagnosticsDlg::IDC_OFF, "Vexo OFF", QRect(152, 110, 150, 23), true},
    {CVexoDiagnosticsDlg::IDC_DIAGNOSTIC, "DIAGNOSTIC MODE", QRect(304, 110, 150, 23), true},
    {CVexoDiagnosticsDlg::IDC_FIRMWARE_UPDATE, "FIRMWARE UPDATE", QRect(360, 24, 150, 23), false},
    {CVexoDiagnosticsDlg::IDC_RESET_FLAGS, "RESET ERROR FLAGS", QRect(0, 190, 150, 23), false},
};

struct Bar {
    int y;
    const char* text;
};
constexpr Bar kBars[] = {{0, "GENERAL FUNCTIONS AND INFORMATION"}, {140, "ERROR STATES"}};
struct Caption {
    int y;
    const char* text;
};
constexpr Caption kCaptions[] = {{27, "BOOTLOADER/FIRMWARE"}, {52, "ASSEMBLED CARDS"}, {162, "Vexo Z4700 ERRORS"}};

QLabel* ValueStatic(QWidget* parent, int id, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setGeometry(place);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setStyleSheet("color: rgb(254,204,3); background: black;");
    return label;
}

}  // namespace

CVexoDiagnosticsDlg::CVexoDiagnosticsDlg(QWidget* parent, CVexoPageStation& station, HOSTINFO* stationObject,
                                         const std::string& name)
    : QWidget(parent), CObjectWindow(this), m_presenter(station), m_stationObject(stationObject)
{
    setObjectName(QString::number(IDD));
    // The result is kept for LeaveVexoTree in the destructor.
    m_entered = EnterVexoTree(this, this, stationObject, name, CVexoDiagnosticsPresenter::REFRESH_MS);
    m_firmware = ValueStatic(this, IDC_FIRMWARE, QRect(150, 25, 200, 20));
    m_cards = ValueStatic(this, IDC_CARDS, QRect(150, 50, 200, 20));
    m_sysErrors = ValueStatic(this, IDC_SYS_ERRORS, QRect(150, 160, 200, 20));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonPlace& b = kButtons[i];
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.id));
        button->setGeometry(b.place);
        // Only Vexo OFF and DIAGNOSTIC MODE toggle; their clicked signal carries the new checked
        // state to the presenter.
        button->setCheckable(b.checkable);
        button->setEnabled(!b.checkable);
        FitWidgetText(button, button->text(), 12);
        m_buttons[i] = button;
    }
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { m_presenter.OnReset(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this](bool on) { m_presenter.OnOff(on); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this](bool on) { m_presenter.OnDiagnostic(on); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { m_presenter.OnFirmwareUpdate(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { m_presenter.OnResetErrorFlags(); });
    for (int i = 0; i < CVexoDiagnosticsPresenter::LAMPS; ++i) {
        auto* lamp = new QLabel(this);
        lamp->setObjectName(QString::number(IDC_LAMP1 + i));
        // Lamps stack 20 pixels apart from y 220; paintEvent puts each caption 2 pixels lower. For
        // example, lamp 3 sits at y 260 and its caption at 262.
        lamp->setGeometry(150, 220 + 20 * i, 20, 20);
        m_lamps[size_t(i)] = lamp;
    }
    // Fills the widgets at once rather than waiting for the first timer tick.
    Show();
}

CVexoDiagnosticsDlg::~CVexoDiagnosticsDlg()
{
    a_DestroyChildWindows(this);
    LeaveVexoTree(this, m_stationObject, m_entered);
}

void CVexoDiagnosticsDlg::Show()
{
    const CVexoDiagnosticsPresenter::Display& d = m_presenter.GetDisplay();
    // Converts and compares first, so a label is set only when its text changed.
    auto setIfDiffers = [](QLabel* label, const std::string& text) {
        if (label->text() != a_AnsiToQString(text))
            label->setText(a_AnsiToQString(text));
    };
    setIfDiffers(m_firmware, d.firmware);
    setIfDiffers(m_cards, d.cards);
    setIfDiffers(m_sysErrors, d.sysErrors);
    for (QPushButton* button : m_buttons)
        button->setEnabled(d.buttonsEnabled);
    // While the buttons are disabled, the toggles keep the last checked state they showed.
    if (d.buttonsEnabled) {
        m_buttons[1]->setChecked(d.offChecked);
        m_buttons[2]->setChecked(d.diagnosticChecked);
    }
    for (size_t i = 0; i < m_lamps.size(); ++i) {
        // m_shownLamps holds the last state shown per lamp; only a changed state loads a new
        // picture.
        if (m_shownLamps[i] == d.lamps[i])
            continue;
        m_shownLamps[i] = d.lamps[i];
        m_lamps[i]->setPixmap(QPixmap::fromImage(m_pictures.ErrorLamp(d.lamps[i])));
    }
}

long CVexoDiagnosticsDlg::OnTimer(UINT, long)
{
    // The presenter owns the interval; Show runs only when it refreshed.
    if (m_presenter.OnTimer(a_GetTickCount()))
        Show();
    return 0;
}

LRESULT CVexoDiagnosticsDlg::WindowProc(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(this);
    case WM_TIMER:
        return OnTimer(0, 0);
    default:
        return 0;
    }
}

void CVexoDiagnosticsDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), *a_GetObject(2));
    for (const Bar& bar : kBars) {
        // Each bar spans 690 by 15 pixels in dark grey with white text; the captions below use the
        // left 146 pixels, beside value widgets that start at x 150.
        const QRect place(0, bar.y, 690, 15);
        dc.fillRect(place, QColor(0x4C, 0x4C, 0x4C));
        dc.setPen(Qt::white);
        DrawFittedText(dc, place, Qt::AlignCenter | Qt::TextSingleLine, bar.text);
    }
    dc.setPen(Qt::black);
    auto caption = [&dc](int y, const char* text) {
        DrawFittedText(dc, QRect(0, y, 146, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    for (const Caption& c : kCaptions)
        caption(c.y, c.text);
    for (int lamp = 1; lamp <= CVexoDiagnosticsPresenter::LAMPS; ++lamp)
        caption(222 + 20 * (lamp - 1), CVexoDiagnosticsPresenter::LampCaption(lamp));
}
