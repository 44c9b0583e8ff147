#pragma once
// The "Diagnostic" page of a wall station's configuration window: firmware, assembled cards,
// system errors and eleven error lamps from the station's polled state every 500 ms, and the
// station's service commands. An object of the tree below the station; it refreshes also while
// its tab is hidden.

#include "CVexoConfigPictures.h"
#include "CVexoDiagnosticsPresenter.h"
#include "basalt.h"

#include <QWidget>

#include <array>
#include <memory>

class CVexoPageStation;
class QLabel;
class QPushButton;

class CVexoDiagnosticsDlg : public QWidget, public CObjectWindow, public HOSTINFO {
public:
    static constexpr int IDD = 6051;
    enum Id {
        IDC_FIRMWARE = 6060, IDC_CARDS = 6061, IDC_SYS_ERRORS = 6066, IDC_RESET = 6062, IDC_OFF = 6065,
        IDC_DIAGNOSTIC = 6067, IDC_FIRMWARE_UPDATE = 6063, IDC_RESET_FLAGS = 6064, IDC_LAMP1 = 15397,
    };

    CVexoDiagnosticsDlg(QWidget* parent, CVexoPageStation& station, HOSTINFO* stationObject, const std::string& name);
    ~CVexoDiagnosticsDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    long OnTimer(UINT code, long param) override;
    CVexoDiagnosticsPresenter& Presenter() { return m_presenter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show();

    CVexoDiagnosticsPresenter m_presenter;
    HOSTINFO* m_stationObject;
    CVexoConfigPictures m_pictures;
    bool m_entered = false;
    QLabel* m_firmware = nullptr;
    QLabel* m_cards = nullptr;
    QLabel* m_sysErrors = nullptr;
    std::array<QPushButton*, 5> m_buttons{};  // reset, off, diagnostic, firmware update, reset flags
    std::array<QLabel*, CVexoDiagnosticsPresenter::LAMPS> m_lamps{};
    std::array<int, CVexoDiagnosticsPresenter::LAMPS> m_shownLamps{};
};
