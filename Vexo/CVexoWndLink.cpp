// The wall station's link to its matrix device: connect, address, configuration and the poll.
#include "CVexoWnd.h"

#include "CMessageBox.h"
#include "MessageParams.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The distance between two tick counts either way round, so a wrap of the count does no harm.
uint32_t TickDistance(uint32_t now, uint32_t then)
{
    return uint32_t(std::abs(int64_t(int32_t(now - then))));
}

// Stores up to the first 255 characters of a polled text.
void StoreText(std::string& stored, const std::string& value)
{
    stored = value.substr(0, VEXO_STATE_TEXT_LENGTH);
}

}  // namespace

LRESULT CVexoWnd::SendToDevice(UINT message, WPARAM wParam, const void* pointer)
{
    if (!m_device || !m_device->m_hWnd)
        return 0;
    return a_SendPointerRemembered(m_deviceWindow, m_device->m_hWnd, message, wParam, pointer);
}

void CVexoWnd::Disconnect(bool tell)
{
    if (!m_device)
        return;
    if (tell)
        SendToDevice(WM_APP_VEXO_UNREGISTER, 0, SelfParam());
    m_device = nullptr;
    a_EmptyStringList(m_connections);
    for (CRequestList& list : m_requests)
        a_EmptyRequestList(list);
}

int CVexoWnd::Connect(const std::string& name)
{
    Disconnect(true);
    Repaint();
    if (name.empty() || !m_pParent)
        return 0;
    HOSTINFO* device = a_FindHostinfo(m_pParent, name.c_str());
    if (!device || device == this)
        return 0;
    const uint32_t address = m_dwReserved24;
    if (address > uint32_t(VEXO_MAX_ADDRESS))
        return 0;
    m_device = device;
    // The first address from the station's own up to the last that the device takes.
    while (!SendToDevice(WM_APP_VEXO_REGISTER, 0, SelfParam())) {
        if (m_dwReserved24 >= uint32_t(VEXO_MAX_ADDRESS)) {
            m_dwReserved24 = address;
            m_device = nullptr;
            return 0;
        }
        ++m_dwReserved24;
    }
    m_connections.push_back(name);
    Repaint();
    for (int k = 0; k < VEXO_REQUEST_COUNT; ++k)
        a_BuildRequestList(this, m_requestNames[size_t(k)], m_connections, m_requests[size_t(k)]);
    SendConfiguration();
    return 1;
}

int CVexoWnd::ChangeAddress(int address)
{
    if (m_device) {
        const WPARAM move = (WPARAM(m_dwReserved24) & 0xFFFF) | (WPARAM(uint32_t(address)) << 16);
        if (!SendToDevice(WM_APP_VEXO_CHANGEADDRESS, move, SelfParam()))
            return 0;
    }
    m_dwReserved24 = uint32_t(address);
    Repaint();
    return 1;
}

void CVexoWnd::SendConfiguration()
{
    // The model keeps its slots as owning pointers; the device reads three consecutive ones.
    std::array<VexoFrontUnit*, VEXO_SLOTS> units{};
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
        units[size_t(slot - 1)] = m_manager ? m_manager->GetFrontUnit(slot) : nullptr;
    VexoConfigRecord record;
    record.units = units.data();
    record.address = m_dwReserved24;
    if (m_device && !SendToDevice(WM_APP_VEXO_CONFIG, 0, &record))
        a_MessageBox("Error: Generate Vexo Config!!!");
    m_configChanged = false;
}

// ---- device parameters ----------------------------------------------------------------------

int CVexoWnd::SetDeviceText(VexoRequest k, const std::string& value)
{
    std::string buffer = value.substr(0, REQUEST_TEXT_SIZE - 1);
    buffer.resize(REQUEST_TEXT_SIZE, '\0');
    if (!a_SendRequest(this, m_requests[size_t(k)], REQ_SET, TYPE_TEXT, buffer.data(), nullptr))
        TRACE("Vexo \"%s\": %s=%s not delivered\n", GetName(), m_requestNames[size_t(k)][0].c_str(), value.c_str());
    return 1;
}

int CVexoWnd::SetDeviceInt(VexoRequest k, int value)
{
    if (!a_SendRequest(this, m_requests[size_t(k)], REQ_SET, TYPE_INT, &value, nullptr))
        TRACE("Vexo \"%s\": %s=%d not delivered\n", GetName(), m_requestNames[size_t(k)][0].c_str(), value);
    return 1;
}

bool CVexoWnd::GetDeviceText(VexoRequest k, std::string& value)
{
    std::fill(m_textBuffer.begin(), m_textBuffer.end(), '\0');
    if (!a_SendRequest(this, m_requests[size_t(k)], REQ_GET, TYPE_TEXT, m_textBuffer.data(), nullptr))
        return false;
    value.assign(m_textBuffer.data(), strnlen(m_textBuffer.data(), REQUEST_TEXT_SIZE - 1));
    return true;
}

bool CVexoWnd::GetDeviceInt(VexoRequest k, int& value)
{
    value = 0;
    return a_SendRequest(this, m_requests[size_t(k)], REQ_GET, TYPE_INT, &value, nullptr) != 0;
}

// ---- the poll -------------------------------------------------------------------------------

// The idle service's tick carries the tick count it was counted on; the poll interval is measured
// on that clock, so a tick the service found due is never refused for a millisecond it took to come.
long CVexoWnd::OnTimer(UINT, long passTick)
{
    KeepSymbolSize();
    const uint32_t now = passTick ? uint32_t(passTick) : a_GetTickCount();
    if (TickDistance(now, m_lastPoll) < POLL_INTERVAL)
        return 0;
    m_lastPoll = now;
    if (m_device)
        Poll();
    return 0;
}

void CVexoWnd::Poll()
{
    const auto status = uint32_t(SendToDevice(WM_APP_VEXO_STATUS, m_dwReserved24, SelfParam()));
    if (status != m_state.status) {
        m_state.status = status;
        Repaint();
    }
    if (m_configChanged) {
        // The refusal's message box runs events: the station or its device may go meanwhile.
        const QPointer<QWidget> window(m_hWnd);
        SendConfiguration();
        if (!window || !m_device)
            return;
    }

    std::string text;
    int value = 0;
    if (GetDeviceText(VEXO_REQ_ERROR_FLAGS, text)) {
        unsigned f[8];
        if (sscanf(text.c_str(), "%X,%X,%X,%X,%X,%X,%X,%X", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) ==
            8)
            for (size_t i = 0; i < 8; ++i)
                m_state.errorFlags[i] = uint8_t(f[i]);
    }
    GetDeviceInt(VEXO_REQ_ONLINE, value);
    m_state.online = value;
    if (GetDeviceInt(VEXO_REQ_BAUDRATE_FREEZE, value))
        m_state.baudrateFreeze = uint8_t(value);
    if (GetDeviceInt(VEXO_REQ_RUNTIME, value))
        m_state.runtime = value;
    if (GetDeviceInt(VEXO_REQ_OPERATING_MODE, value))
        m_state.operatingMode = uint8_t(value);
    if (GetDeviceText(VEXO_REQ_BAUDRATE, text))
        StoreText(m_state.baudrate, text);
    if (GetDeviceText(VEXO_REQ_FIRMWARE, text))
        StoreText(m_state.firmware, text);
    if (GetDeviceText(VEXO_REQ_SYS_ERROR_FLAGS, text))
        StoreText(m_state.sysErrorFlags, text);
    if (GetDeviceText(VEXO_REQ_CARDS, text)) {
        int vexo4 = 0;
        int vexo6 = 0;
        if (sscanf(text.c_str(), "%d , %d", &vexo4, &vexo6) == 2) {
            m_state.vexo4Count = vexo4;
            m_state.vexo6Count = vexo6;
        }
    }
    if (m_ledQueried && TickDistance(a_GetTickCount(), m_lastLedQuery) < LED_WINDOW &&
        GetDeviceInt(VEXO_REQ_LED_IMAGE, value))
        m_state.ledImage = uint32_t(value);
}
