#include "CVexoApp.h"

#include "CStationWindow.h"
#include "basalt.h"

// Sockets need no start-up on this system, so loading cannot fail for their sake.
CVexoApp::CVexoApp()
    : m_toolTip(std::make_unique<CStationToolTip>())
{
    m_registered = a_RegisterWindowClass(CLASS_NAME, &CStationWindow::Create);
    if (!m_registered)
        TRACE("Vexo: window class %s not registered\n", CLASS_NAME);
}

// The framework may have dropped the class already when it unloads the module.
CVexoApp::~CVexoApp()
{
    if (m_registered)
        a_UnregisterWindowClass(CLASS_NAME);
}

CCreateDevicePrompt* CVexoApp::SetCreatePrompt(CCreateDevicePrompt* prompt)
{
    CCreateDevicePrompt* previous = m_prompt;
    m_prompt = prompt;
    return previous;
}
