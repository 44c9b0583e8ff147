#pragma once
// A wall station: the object of one "Vexo" window on a page. It answers the object protocol
// (requests, lines, saving, WM_APP messages), keeps the station's keyword table, owns the
// configuration model of its panel and links the station to its matrix device: registration,
// address, the poll and the configuration transfer. Its window (CStationWindow) paints it and
// turns input into its calls; the object lives exactly as long as that window.

#include "CVexoManager.h"
#include "CVexoPageStation.h"
#include "CVexoStation.h"
#include "VexoDeviceLink.h"
#include "VexoStationState.h"
#include "basalt.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QMenu;
struct VexoKeywordHandlers;

class CVexoWnd : public HOSTINFO, public CVexoStation, public CVexoPageStation {
public:
    static constexpr int SYMBOL_WIDTH = 29;
    static constexpr int SYMBOL_HEIGHT = 66;
    static constexpr uint32_t POLL_INTERVAL = 100;    // ms
    static constexpr uint32_t LED_WINDOW = 2000;      // ms after an LED read that the image is polled
    static constexpr UINT ID_CONFIGURATION = 1;       // context command

    CVexoWnd();
    ~CVexoWnd();
    CVexoWnd(const CVexoWnd&) = delete;
    CVexoWnd& operator=(const CVexoWnd&) = delete;

    // The window's creation: binds window and object to the parent object of the creation
    // parameter, enters the station in the parent's table and sets its fields.
    void Attach(HWND window, const CREATESTRUCT& cs);
    // The window goes: unregisters at the device, leaves the tree and forgets the model.
    void Detach();

    long OnLoad(UINT code, long line) override;
    long OnSave(UINT saveCode, long file) override;
    long OnSaveToListCtrl(UINT code, long listView) override;
    long OnTimer(UINT code, long param) override;
    long OnMessage(UINT code, long request) override;
    long OnSystem(UINT code, long param) override;

    // The WM_APP messages of the object protocol and the context menu; 0 for the others.
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // ---- the link to the matrix device ----
    // Connects to the named device below the parent (empty: stays unconnected); 1 when connected.
    int Connect(const std::string& device);
    // 1 when the address was taken (by the device, if connected).
    int ChangeAddress(int address);
    void SendConfiguration();
    HOSTINFO* GetDevice() const { return m_device; }
    // The CAN address, kept in the object's word after the position rectangle.
    int GetAddress() const { return int(m_dwReserved24); }

    // ---- what the window shows ----
    const VexoStationState& State() const { return m_state; }
    CVexoManager& Manager() const { return *m_manager; }
    std::string ToolTipText() const;
    // The front-unit type names of slots 1..3 joined by ",", an empty slot as an empty entry.
    std::string SlotsText() const;
    // Opens the live panel, or the configuration without front units.
    void OnDoubleClick();
    // Opens the configuration window, or focuses it when it is open.
    void OpenConfiguration();
    void Repaint() const;

    // ---- CVexoStation ----
    void SetConfigChanged() override { m_configChanged = true; }
    HOSTINFO* GetHostinfo() override { return this; }
    std::string GetStationName() override { return GetName(); }
    int GetFindValue() override { return m_state.find; }
    void PostRunTimeLine(const std::string& line) override;
    void ShowMessage(const std::string& message) override;
    bool ConfigChanged() const { return m_configChanged; }

    // ---- CVexoPageStation ----
    VexoStationState& PageState() override { return m_state; }
    int PageAddress() override { return GetAddress(); }
    long PageLine(const std::string& line) override;

private:
    friend struct VexoKeywordHandlers;

    // A set of the device parameter; answers 1 whether or not it was delivered (traced when not).
    int SetDeviceText(VexoRequest k, const std::string& value);
    int SetDeviceInt(VexoRequest k, int value);
    bool GetDeviceText(VexoRequest k, std::string& value);
    bool GetDeviceInt(VexoRequest k, int& value);
    // Forgets the device and empties the connection and request lists; tells it when `tell`.
    void Disconnect(bool tell);
    void BuildRequestNames();
    void Poll();
    // A message to the device's window whose LPARAM is an address, as the message defines it;
    // sent through the station's memory of that window, as the poll sends one ten times a second.
    LRESULT SendToDevice(UINT message, WPARAM wParam, const void* pointer);
    // The station as the device's messages carry it: its object part, the address the device
    // registered.
    const HOSTINFO* SelfParam() const { return this; }
    void TraceToParent(const char* format, const char* line) const;
    void ExtendMenu(QMenu* menu) const;
    // The place keeps the symbol's size, whatever size a definition line gave it.
    void KeepSymbolSize();

    std::array<CStringList, VEXO_REQUEST_COUNT> m_requestNames;
    std::array<CRequestList, VEXO_REQUEST_COUNT> m_requests;
    HOSTINFO* m_device = nullptr;
    WindowTarget m_deviceWindow;
    // The full-size buffer a text get is answered into, kept: the poll reads five texts a time.
    std::vector<char> m_textBuffer = std::vector<char>(REQUEST_TEXT_SIZE);
    std::unique_ptr<CVexoManager> m_manager;
    bool m_configChanged = false;
    VexoStationState m_state;
    HWND m_liveDialog = nullptr;
    QPointer<QWidget> m_configWindow;
    uint32_t m_lastPoll = 0;
    uint32_t m_lastLedQuery = 0;
    bool m_ledQueried = false;
    bool m_attached = false;
};
