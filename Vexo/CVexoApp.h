#pragma once
// The wall-panel module while it is loaded: its window class "Vexo", the pictures every station
// shares and the stations' tip window. Made when the module is loaded, gone when it is unloaded.

#include "CStationPictures.h"
#include "CStationToolTip.h"

#include <memory>

class CCreateDevicePrompt;

class CVexoApp {
public:
    CVexoApp();
    ~CVexoApp();
    CVexoApp(const CVexoApp&) = delete;
    CVexoApp& operator=(const CVexoApp&) = delete;

    static CVexoApp& Get();

    const CStationPictures& Pictures() const { return m_pictures; }
    CStationToolTip& ToolTip() const { return *m_toolTip; }

    // The create-stations prompt in place of the dialog (null: the dialog); returns the former.
    CCreateDevicePrompt* SetCreatePrompt(CCreateDevicePrompt* prompt);
    CCreateDevicePrompt* CreatePrompt() const { return m_prompt; }

    static constexpr const char* CLASS_NAME = "Vexo";

private:
    bool m_registered = false;
    CStationPictures m_pictures;
    std::unique_ptr<CStationToolTip> m_toolTip;
    CCreateDevicePrompt* m_prompt = nullptr;
};
