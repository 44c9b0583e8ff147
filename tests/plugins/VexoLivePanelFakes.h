#pragma once
// The wall station's live panel as its tests see it: stand-ins for the controls of other modules
// that it creates, the picture it shows, and its closing.
#include "../framework/TestObjects.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

// What the panel's controls went through, in order: "create <class> <name> <x>,<y> under <object>"
// and "<name>: <line>".
inline std::vector<std::string> g_events;

// Stands in for the controls of other modules: joins the tree under its creation parameter and
// records its creation and the lines it receives.
class FakePanelControl : public QWidget, public CObjectWindow, public HOSTINFO {
public:
    explicit FakePanelControl(const CREATESTRUCT& cs) : QWidget(cs.hwndParent), CObjectWindow(this)
    {
        auto* parent = static_cast<HOSTINFO*>(cs.lpCreateParams);
        SetName(cs.name.c_str());
        a_InitializeHostinfo(this, this, parent);
        a_AddHostinfo(parent, this);
        g_events.push_back("create " + cs.className + " " + cs.name + " " + std::to_string(cs.x) + "," +
                           std::to_string(cs.y) + " under " + (parent ? parent->GetName() : "nothing"));
    }
    ~FakePanelControl() override
    {
        a_RemoveHostinfo(m_pParent, this);
        g_events.push_back(std::string("gone ") + GetName());
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return a_AnswerHostinfo(this);
        if (message != WM_APP_LINE)
            return 0;
        g_events.push_back(std::string(GetName()) + ": " + a_LineText(lParam));
        return 1;
    }

    static HWND Create(const CREATESTRUCT& cs) { return new FakePanelControl(cs); }
};

// The classes of the panel's controls, made by FakePanelControl while this lives.
class FakePanelClasses {
public:
    FakePanelClasses()
    {
        g_events.clear();
        for (const char* name : NAMES)
            a_RegisterWindowClass(name, &FakePanelControl::Create);
    }
    ~FakePanelClasses()
    {
        for (const char* name : NAMES)
            a_UnregisterWindowClass(name);
    }

private:
    static constexpr const char* NAMES[] = {"NM_VEXO4", "NM_VEXO6", "BSTATIC", "LED"};
};

inline void WritePicture(const TempProgramFolder& folder, int number, QColor colour, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(folder.file("Controls/Vexo_Wallplates_" + std::to_string(number) + ".bmp")),
               "BMP");
}

// The panel without its picture: 285 x 178 dialog units of an 8-point font.
inline constexpr QSize DIALOG_SIZE(427, 289);

// The panel of Vexo_1 with a Vexo-4 in slot 1 and a Vexo-6 in slot 3, as its controls see it.
inline const std::vector<std::string> SLOTS_ONE_AND_THREE = {
    "create NM_VEXO4 VEXO4_1_1 39,45 under Vexo_1 - Wall Station",
    "create NM_VEXO6 VEXO6_1_3 267,45 under Vexo_1 - Wall Station",
    "VEXO4_1_1: connection=Vexo_1.Slot1",
    "VEXO6_1_3: connection=Vexo_1.Slot3",
    "create BSTATIC Name 7,24 under Vexo_1 - Wall Station",
    "Name: connection=Vexo_1",
    "Name: adoptsize=97x15",
    "Name: backgroundcolor=0x00D4D0C8",
    "Name: textcolor=0x00000000,0x00ffffff",
    "Name: datatype=string",
    "Name: function=Name",
    "Name: caption=",
    "Name: alignment=left",
    "create LED Online 110,24 under Vexo_1 - Wall Station",
    "Online: connection=Vexo_1",
    "Online: bitmap=.\\Controls\\_VexoOnline.bmp",
    "Online: function=Online",
};

// Closes the panel as Enter or Escape does; true when its window has gone.
inline bool ClosePanel(HWND panel, Qt::Key key = Qt::Key_Escape)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    return pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !a_IsWindow(panel);
    });
}
