#include "CVexoApp.h"

#include "basalt.h"

#include <QPainter>

namespace {

// The station's window comes with the station itself; until then the class makes none.
HWND CreateStationWindow(const CREATESTRUCT& cs)
{
    TRACE("Vexo: no station window for \"%s\" in this build\n", cs.name.c_str());
    return nullptr;
}

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(CVexoApp::TRANSPARENT_COLOR));
    return image;
}

// A wall panel seen from the front: a light housing, a dark display and two rows of keys.
QImage StationSymbol()
{
    QImage image = Transparent(29, 66);
    QPainter painter(&image);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(224, 224, 224));
    painter.drawRect(0, 0, 28, 65);
    painter.fillRect(4, 5, 21, 12, QColor(16, 32, 96));
    for (int row = 0; row < 4; ++row) {
        painter.fillRect(5, 24 + row * 10, 7, 6, QColor(160, 160, 160));
        painter.fillRect(17, 24 + row * 10, 7, 6, QColor(160, 160, 160));
    }
    return image;
}

// A round lamp: the corners stay transparent.
QImage Lamp(QColor colour)
{
    QImage image = Transparent(5, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool corner = (x == 0 || x == 4) && (y == 0 || y == 4);
            if (!corner)
                image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

}  // namespace

// Sockets need no start-up on this system, so loading cannot fail for their sake.
CVexoApp::CVexoApp()
    : m_symbol(StationSymbol()),
      m_online(Lamp(QColor(0, 200, 0))),
      m_offline(Lamp(QColor(200, 0, 0))),
      m_toolTip(std::make_unique<CStationToolTip>())
{
    m_registered = a_RegisterWindowClass(CLASS_NAME, &CreateStationWindow);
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

namespace {
CVexoApp theApp;
}

CVexoApp& CVexoApp::Get() { return theApp; }
