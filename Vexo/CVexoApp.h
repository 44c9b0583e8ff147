#pragma once
// The wall-panel module while it is loaded: its window class "Vexo", the pictures every station
// shares and the stations' tip window. Made when the module is loaded, gone when it is unloaded.

#include "CStationToolTip.h"

#include <QImage>

#include <memory>

class CCreateDevicePrompt;

class CVexoApp {
public:
    CVexoApp();
    ~CVexoApp();
    CVexoApp(const CVexoApp&) = delete;
    CVexoApp& operator=(const CVexoApp&) = delete;

    static CVexoApp& Get();

    // Magenta (TRANSPARENT_COLOR) marks their transparent pixels.
    const QImage& StationSymbol() const { return m_symbol; }
    const QImage& OnlineLamp() const { return m_online; }
    const QImage& OfflineLamp() const { return m_offline; }
    CStationToolTip& ToolTip() const { return *m_toolTip; }

    // The create-stations prompt in place of the dialog (null: the dialog); returns the former.
    CCreateDevicePrompt* SetCreatePrompt(CCreateDevicePrompt* prompt);
    CCreateDevicePrompt* CreatePrompt() const { return m_prompt; }

    static constexpr QRgb TRANSPARENT_COLOR = 0xFFFF00FF;
    static constexpr const char* CLASS_NAME = "Vexo";

private:
    bool m_registered = false;
    QImage m_symbol;
    QImage m_online;
    QImage m_offline;
    std::unique_ptr<CStationToolTip> m_toolTip;
    CCreateDevicePrompt* m_prompt = nullptr;
};
