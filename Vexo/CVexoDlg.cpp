/*
 * Builds and runs the live panel window of a station. Open creates a dialog that deletes itself on
 * close, adds the station name as its connection after the constructor's OnInitDialog has emptied
 * the list, and builds the panel. Building creates a front-unit control per known slot type, the
 * name text and the online lamp through the framework's registered window classes, and configures
 * each with keyword lines in which "%s" becomes the connection text. A wall-plate bitmap chosen by
 * the count of occupied slots, when found, sizes the window, hides the "not configured" label and
 * is painted instead of the dialog's default. The destructor deletes the children before the panel
 * leaves the object tree.
 */
#include "CVexoDlg.h"

#include "KeloBitmap.h"
#include "VexoControlType.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <cstdio>

namespace {

// Dialog units of the dialog's 8-point font in pixels.
constexpr int DluX(int units) { return units * 3 / 2; }
// Results truncate: the dialog is DluX(285) = 427 by DluY(178) = 289 pixels until a background
// bitmap resizes it.
constexpr int DluY(int units) { return units * 13 / 8; }
constexpr int DIALOG_WIDTH = 285;
constexpr int DIALOG_HEIGHT = 178;

// Right and bottom are x + width and y + height: Place(39, 45, 20, 20) gives {39, 45, 59, 65}.
constexpr RECT Place(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// The left edge of slots 1 to 3 in order; all slots share SLOT_Y and a SLOT_SIZE square.
constexpr std::array<int, 3> SLOT_X = {39, 153, 267};
constexpr int SLOT_Y = 45;
constexpr int SLOT_SIZE = 20;

struct UnitClass {
    int type;
    const char* className;
    const char* namePrefix;
};
constexpr UnitClass UNIT_CLASSES[] = {
    {VEXO_UNIT_4, "NM_VEXO4", "VEXO4"},
    {VEXO_UNIT_6, "NM_VEXO6", "VEXO6"},
};

// Null for any type code not in UNIT_CLASSES, which BuildPanel treats as an empty slot.
const UnitClass* FindUnitClass(int type)
{
    for (const UnitClass& unit : UNIT_CLASSES)
        if (unit.type == type)
            return &unit;
    return nullptr;
}

}  // namespace

HWND CVexoDlg::Open(HOSTINFO* parent, const std::string& stationName, const std::array<int, 3>& types)
{
    auto* panel = new CVexoDlg(parent, stationName);  // deletes itself when it closes
    panel->m_connections.push_back(stationName);
    panel->BuildPanel(types[0], types[1], types[2]);
    panel->show();
    return panel;
}

CVexoDlg::CVexoDlg(HOSTINFO* parent, const std::string& stationName)
    : QDialog(parent ? parent->m_hWnd : nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      CObjectWindow(this)
{
    SetName((stationName + " - Wall Station").c_str());
    m_pParent = parent;
    setObjectName(QString::number(IDD));
    // Closing deletes the object, so the destructor and LeaveTree run then.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(DluX(DIALOG_WIDTH), DluY(DIALOG_HEIGHT));
    m_notConfigured = new QLabel("Vexo NOT CONFIGURED", this);
    m_notConfigured->setObjectName(QString::number(IDC_NOT_CONFIGURED));
    m_notConfigured->setAlignment(Qt::AlignCenter);
    // Centred across the width and vertically at 289 / 2 - 10 = 134.
    m_notConfigured->setGeometry(0, DluY(DIALOG_HEIGHT) / 2 - 10, DluX(DIALOG_WIDTH), 20);
    m_notConfigured->hide();
    OnInitDialog();
}

CVexoDlg::~CVexoDlg()
{
    // Also when the panel goes with its owner and never closed.
    LeaveTree();
}

void CVexoDlg::OnInitDialog()
{
    setWindowTitle(QString::fromLatin1(GetName()));
    a_InitializeHostinfo(this, this, m_pParent);
    // Entered only with a parent and a successful a_AddHostinfo; LeaveTree removes the panel only
    // in that case.
    m_entered = m_pParent && a_AddHostinfo(m_pParent, this);
    if (!m_entered)
        TRACE("Vexo: the live panel \"%s\" is not entered beside its station\n", GetName());
    a_EmptyStringList(m_connections);
    m_dwTimer = TIMER_INTERVAL_MS;
}

// The children leave first: they are objects below the panel's and reach it while they go.
void CVexoDlg::LeaveTree()
{
    // A child already destroyed gives null from its QPointer, and deleting null does nothing.
    for (QPointer<QWidget>* window : {&m_slots[0], &m_slots[1], &m_slots[2], &m_name, &m_online})
        delete window->data();
    a_CleanHostinfo(this);
    if (m_entered)
        a_RemoveHostinfo(m_pParent, this);
    m_entered = false;
    // The bitmap is unregistered by the same path it was fetched with, and only when one was
    // found.
    if (m_background)
        a_UnregisterBitmap3(m_backgroundPath.c_str());
    m_background = nullptr;
}

void CVexoDlg::BuildPanel(int type1, int type2, int type3)
{
    // Only LoadBackground hides the label again, so it stays visible when no wall-plate bitmap
    // exists.
    m_notConfigured->show();
    const std::array<int, 3> types = {type1, type2, type3};
    // Counts the known types: {1, 0, 2} leaves 2 and loads "Vexo_Wallplates_2.bmp".
    int units = 3;
    for (size_t slot = 0; slot < types.size(); ++slot) {
        const UnitClass* unit = FindUnitClass(types[slot]);
        if (!unit) {
            --units;
            continue;
        }
        char name[32];
        // A Vexo-6 in slot 3 is named "VEXO6_1_3".
        snprintf(name, sizeof name, "%s_1_%zu", unit->namePrefix, slot + 1);
        m_slots[slot] = CreateChild(unit->className, name, IDC_SLOT1 + int(slot),
                                    Place(SLOT_X[slot], SLOT_Y, SLOT_SIZE, SLOT_SIZE));
    }
    static constexpr std::array<const char*, 3> SLOT_LINES = {
        "connection=%s.Slot1", "connection=%s.Slot2", "connection=%s.Slot3"};
    // Every slot is offered its line, but SendLines skips a null window, so empty or failed slots
    // get none.
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        SendLines(m_slots[slot], {SLOT_LINES[slot]});
    m_name = CreateChild("BSTATIC", "Name", IDC_NAME, Place(7, 24, 10, 10));
    SendLines(m_name, {"connection=%s", "adoptsize=97x15", "backgroundcolor=0x00D4D0C8",
                       "textcolor=0x00000000,0x00ffffff", "datatype=string", "function=Name", "caption=",
                       "alignment=left"});
    m_online = CreateChild("LED", "Online", IDC_ONLINE, Place(110, 24, 20, 20));
    SendLines(m_online, {"connection=%s", "bitmap=.\\Controls\\_VexoOnline.bmp", "function=Online"});
    LoadBackground(units);
}

HWND CVexoDlg::CreateChild(const char* className, const char* name, int id, const RECT& place)
{
    CREATESTRUCT cs;
    // The cast gives the address of the panel's HOSTINFO base, which differs from the dialog's in
    // this multiple inheritance.
    cs.lpCreateParams = static_cast<HOSTINFO*>(this);
    cs.hwndParent = this;
    cs.x = place.left;
    cs.y = place.top;
    cs.cx = place.right - place.left;
    cs.cy = place.bottom - place.top;
    cs.style = WS_CHILD | WS_VISIBLE;
    cs.name = name;
    cs.className = className;
    HWND window = a_CreateWindow(cs);
    if (!window)
        return nullptr;
    // The child must sit inside the dialog so that it is laid out and painted there and deleted
    // with it.
    if (window->parentWidget() != this)
        window->setParent(this);
    // Setting the parent hides a Qt widget, so geometry and show() follow it.
    window->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    // Named by its control id, as the constructor names the dialog and its label.
    window->setObjectName(QString::number(id));
    window->show();
    return window;
}

void CVexoDlg::SendLines(HWND window, std::initializer_list<const char*> lines) const
{
    if (!window)
        return;
    const std::string connections = a_BuildString(m_connections);
    for (const char* line : lines) {
        std::string text = line;
        // Only the first "%s" of a line is replaced; lines without one go as they are.
        if (size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, connections);
        a_SendLine(window, text.c_str(), 0);
    }
}

void CVexoDlg::LoadBackground(int units)
{
    char path[64];
    snprintf(path, sizeof path, "Controls\\Vexo_Wallplates_%d.bmp", units);
    m_background = a_GetBitmap3(path);
    if (!m_background)
        return;
    m_backgroundPath = path;
    // The bitmap's size replaces the size in dialog units.
    setFixedSize(m_background->GetWidth(), m_background->GetHeight());
    m_notConfigured->hide();
}

void CVexoDlg::paintEvent(QPaintEvent* event)
{
    if (!m_background) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter dc(this);
    m_background->Draw(dc, 0, 0);
}

void CVexoDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QDialog::keyPressEvent(event);
}

LRESULT CVexoDlg::WindowProc(UINT message, WPARAM, LPARAM)
{
    // Only the host-info query is answered; every other message gives 0.
    return message == WM_APP_GETHOSTINFO ? a_AnswerHostinfo(this) : 0;
}

HWND CVexoDlg::GetSlotWindow(int slot) const
{
    // Slots 1 to 3 map to indexes 0 to 2; any other number, or a slot never created or already
    // gone, gives null.
    return slot >= 1 && slot <= 3 ? m_slots[size_t(slot) - 1].data() : nullptr;
}
