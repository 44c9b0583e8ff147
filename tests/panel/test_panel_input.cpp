// A browser session's input on a page of widgets: what it reaches on which layer, where a pressed
// pointer goes, what the page's own objects and the keys get, what becomes of a window a control
// opens, and the layer a line run by the input switches.
#include "../document/DocumentTestFixture.h"
#include "CFileDialog.h"
#include "CMessageBox.h"
#include "PanelInput.h"
#include "PanelKeys.h"
#include "PanelTestPage.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyleHints>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = WebPanelInput::Kind;

// A widget that writes down the mouse events it gets, where it got them.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    struct Seen {
        QEvent::Type type;
        QPoint at;
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& seen, std::ostream* out)
        {
            *out << "event " << int(seen.type) << " at " << seen.at.x() << "," << seen.at.y();
        }
    };
    std::vector<Seen> seen;
    bool ignores = false;  // leaves the events to its parents

protected:
    void mousePressEvent(QMouseEvent* event) override { Note(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Note(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Note(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Note(event); }

private:
    void Note(QMouseEvent* event)
    {
        seen.push_back({event->type(), event->position().toPoint()});
        event->setAccepted(!ignores);
    }
};

// Counts the input events that reach a widget, through whichever door.
class InputCount : public QObject {
public:
    explicit InputCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        count += type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                 type == QEvent::MouseMove || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                 type == QEvent::Wheel;
        return false;
    }
};

// Notes every top-level window that the platform really shows, and closes it, so that a modal
// window that was not kept off the screen cannot hold a test up.
class ScreenWatch : public QObject {
public:
    ScreenWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ScreenWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<std::string> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(window)] {
                if (window && window->windowHandle() && window->windowHandle()->isVisible()) {
                    shown.push_back(window->windowTitle().toStdString());
                    window->close();
                }
            },
            Qt::QueuedConnection);
        return false;
    }
};

class Placed final : public CPlacedObject {};

WebPanelInput Event(Kind kind, QPoint at, int pointer = 1)
{
    WebPanelInput input;
    input.kind = kind;
    input.pointer = pointer;
    input.x = at.x();
    input.y = at.y();
    input.buttons = kind == Kind::Down || kind == Kind::Move ? 1 : 0;
    return input;
}

WebPanelInput KeyEvent(Kind kind, const std::string& key, const std::string& text = {})
{
    WebPanelInput input;
    input.kind = kind;
    input.key = key;
    input.text = text;
    return input;
}

class PanelInputTest : public ::testing::Test {
protected:
    PanelInput::Outcome Send(const WebPanelInput& event, int layer = 0, uint32_t userLayers = 1)
    {
        return input.Deliver(event, layer, userLayers);
    }
    // A press and a release at one point, their outcomes together.
    PanelInput::Outcome Click(QPoint at, int layer = 0, uint32_t userLayers = 1)
    {
        PanelInput::Outcome outcome = Send(Event(Kind::Down, at), layer, userLayers);
        PanelInput::Outcome up = Send(Event(Kind::Up, at), layer, userLayers);
        outcome.notices.insert(outcome.notices.end(), up.notices.begin(), up.notices.end());
        outcome.delivered = outcome.delivered || up.delivered;
        if (up.layer)
            outcome.layer = up.layer;
        return outcome;
    }

    PanelTestPage page;
    std::chrono::milliseconds now{1000};
    PanelInput input{page, [this] { return now; }};
};

TEST_F(PanelInputTest, ClickReachesTheTopObjectOfTheSessionsLayerOnlyForItsUser)
{
    std::string clicked;
    const auto noteClicks = [&clicked](QPushButton* button, const char* name) {
        QObject::connect(button, &QPushButton::clicked, [&clicked, name] { clicked += name; });
    };
    page.view.show();
    // B is shown and hidden again, as the station hides the windows of another layer; A's window
    // came after the view was shown and was never shown.
    auto* b = page.AddWindow<QPushButton>(QRect(200, 10, 80, 40), 0b10);
    noteClicks(b, "B");
    b->show();
    b->hide();
    QWidget* a = page.AddWindow(QRect(10, 10, 120, 80), 0b11);
    auto* inA = new QPushButton(a);
    inA->setGeometry(20, 20, 60, 30);  // the page's (30,30)-(89,59)
    noteClicks(inA, "A");
    auto* c = page.AddWindow<QPushButton>(QRect(60, 40, 100, 30), 0b01);  // above A
    noteClicks(c, "C");
    c->show();
    // Laid out by its layout only when the station shows it.
    QWidget* laidOut = page.AddWindow(QRect(50, 150, 300, 40), 0b100);
    auto* row = new QHBoxLayout(laidOut);
    auto* inRow = new QPushButton("Start");
    row->addWidget(inRow);
    row->addWidget(new QLabel("Pump 1"));
    noteClicks(inRow, "L");
    Placed drawn;
    page.AddDrawn(&drawn, QRect(300, 200, 50, 50), 0b01);
    page.AddDrawn(&drawn, QRect(0, 0, 400, 300), 0b01);  // the whole page, below every window

    struct Case {
        const char* what;
        int layer;
        uint32_t userLayers;
        QPoint at;
        const char* reaches;
    };
    const Case cases[] = {
        {"a child of a window never shown", 0, 0b01, {35, 35}, "A"},
        {"the window on its other layer", 1, 0b10, {35, 35}, "A"},
        {"a layer the user does not have", 0, 0b10, {35, 35}, ""},
        {"an object of another layer", 0, 0b01, {210, 20}, ""},
        {"a hidden window of the session's layer", 1, 0b11, {210, 20}, "B"},
        {"the upper of two windows", 0, 0b01, {70, 50}, "C"},
        {"a drawn object without a link", 0, 0b01, {310, 210}, ""},
        {"no layer", -1, 0b01, {35, 35}, ""},
        {"a window laid out by its layout", 2, 0b100, {80, 170}, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        const PanelInput::Outcome outcome = Click(c.at, c.layer, c.userLayers);
        EXPECT_EQ(clicked, c.reaches);
        EXPECT_EQ(outcome.delivered, *c.reaches != '\0');
        EXPECT_TRUE(outcome.notices.empty());
    }
}

TEST_F(PanelInputTest, PressedPointerKeepsGoingToItsWidgetWhileAnotherPresses)
{
    auto* first = page.AddWindow<Recorder>(QRect(10, 100, 100, 50), 1);
    auto* second = page.AddWindow<Recorder>(QRect(200, 100, 100, 50), 1);
    using Seen = Recorder::Seen;

    Send(Event(Kind::Down, {20, 110}, 1));
    Send(Event(Kind::Down, {210, 110}, 2));
    Send(Event(Kind::Move, {250, 130}, 1));  // the first finger over the second window
    Send(Event(Kind::Up, {210, 110}, 2));
    Send(Event(Kind::Up, {250, 130}, 1));
    const std::vector<Seen> firstSaw = {
        {QEvent::MouseButtonPress, {10, 10}}, {QEvent::MouseMove, {240, 30}}, {QEvent::MouseButtonRelease, {240, 30}}};
    const std::vector<Seen> secondSaw = {{QEvent::MouseButtonPress, {10, 10}}, {QEvent::MouseButtonRelease, {10, 10}}};
    EXPECT_EQ(first->seen, firstSaw);
    EXPECT_EQ(second->seen, secondSaw);

    // Released, the pointer hovers: a widget that does not follow the mouse hears nothing of it.
    EXPECT_FALSE(Send(Event(Kind::Move, {220, 110}, 1)).delivered);
    EXPECT_EQ(second->seen, secondSaw);

    // A cancelled press, and one the panel drops, end away from the widget: no click.
    first->seen.clear();
    Send(Event(Kind::Down, {20, 110}, 3));
    Send(Event(Kind::Cancel, {20, 110}, 3));
    now += std::chrono::hours(1);  // not a double click
    Send(Event(Kind::Down, {20, 110}, 4));
    input.Reset();
    const std::vector<Seen> cancelled = {{QEvent::MouseButtonPress, {10, 10}}, {QEvent::MouseButtonRelease, {-1, -1}},
                                         {QEvent::MouseButtonPress, {10, 10}}, {QEvent::MouseButtonRelease, {-1, -1}}};
    EXPECT_EQ(first->seen, cancelled);
    EXPECT_FALSE(Send(Event(Kind::Up, {20, 110}, 4)).delivered);

    // A project replaced while a pointer is down: its old widget hears nothing more.
    first->seen.clear();
    now += std::chrono::hours(1);
    Send(Event(Kind::Down, {20, 110}, 5));
    ++page.generation;
    EXPECT_FALSE(Send(Event(Kind::Up, {20, 110}, 5)).delivered);
    EXPECT_EQ(first->seen, (std::vector<Seen>{{QEvent::MouseButtonPress, {10, 10}}}));
}

TEST_F(PanelInputTest, DoubleClickOpensAWindowsDoubleAndTellsOfADrawnObjectsLink)
{
    auto* window = page.AddWindow<Recorder>(QRect(10, 100, 100, 50), 1);
    Placed linked;
    linked.SetLink("http://panel.local/help");
    page.AddDrawn(&linked, QRect(300, 200, 50, 50), 1);
    const QPoint onLink(310, 210);
    const QPoint onWindow(20, 110);
    const std::string notice = "Opens only at the station: http://panel.local/help";
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    struct Case {
        const char* what;
        std::vector<QPoint> clicks;
        int pause;  // between the clicks, in ms
        std::vector<std::string> notices;
        QEvent::Type secondPress;
    };
    const Case cases[] = {
        {"a double click on the link", {onLink, onLink}, 0, {notice}, QEvent::None},
        {"two clicks too far apart in time", {onLink, onLink}, interval, {}, QEvent::None},
        {"a third click starts anew", {onLink, onLink, onLink}, 0, {notice}, QEvent::None},
        {"a double click on a window", {onWindow, onWindow}, 0, {}, QEvent::MouseButtonDblClick},
        {"the second click on another object", {onWindow, onLink}, 0, {}, QEvent::None},
        {"the second too late for a window", {onWindow, onWindow}, interval, {}, QEvent::MouseButtonPress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->seen.clear();
        now += std::chrono::hours(1);  // nothing doubles a click of the case before
        std::vector<std::string> notices;
        for (const QPoint& at : c.clicks) {
            const PanelInput::Outcome outcome = Click(at);
            notices.insert(notices.end(), outcome.notices.begin(), outcome.notices.end());
            now += std::chrono::milliseconds(c.pause);
        }
        EXPECT_EQ(notices, c.notices);
        if (c.secondPress != QEvent::None) {
            ASSERT_EQ(window->seen.size(), 4u);
            EXPECT_EQ(window->seen[2].type, c.secondPress);
        }
    }
}

TEST_F(PanelInputTest, KeysGoToTheWidgetPressedLastAndInputStopsAtTheControlsWindow)
{
    auto* edit = page.AddWindow<QLineEdit>(QRect(10, 200, 150, 25), 1);
    auto* ignoring = page.AddWindow<Recorder>(QRect(10, 100, 100, 50), 1);
    ignoring->ignores = true;
    InputCount behind(page.view);

    EXPECT_FALSE(Send(KeyEvent(Kind::KeyDown, "x", "x")).delivered);  // nothing pressed yet
    Click({20, 210});
    for (const char* key : {"a", "B"}) {
        EXPECT_TRUE(Send(KeyEvent(Kind::KeyDown, key, key)).delivered);
        Send(KeyEvent(Kind::KeyUp, key));
    }
    EXPECT_TRUE(Send(KeyEvent(Kind::KeyDown, "Backspace")).delivered);
    EXPECT_TRUE(Send(KeyEvent(Kind::KeyDown, "Enter")).delivered);  // the edit leaves it to its parents
    EXPECT_EQ(edit->text(), "a");

    // Pressing the ground takes the keys from the edit; an ignored press goes no further up.
    Click({380, 280});
    EXPECT_FALSE(Send(KeyEvent(Kind::KeyDown, "c", "c")).delivered);
    Click({20, 110});
    WebPanelInput wheel = Event(Kind::Wheel, {20, 110});
    wheel.deltaY = 100;
    EXPECT_TRUE(Send(wheel).delivered);
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(ignoring->seen.size(), 2u);
    EXPECT_EQ(behind.count, 0);
}

TEST_F(PanelInputTest, WindowAControlOpensStaysOffTheStationsScreen)
{
    std::function<void()> action;
    auto* button = page.AddWindow<QPushButton>(QRect(10, 10, 80, 30), 1);
    QObject::connect(button, &QPushButton::clicked, [&action] { action(); });
    const QPoint onButton(20, 20);
    ScreenWatch screen;
    // The program's own message box, not the tests' printed one.
    const MESSAGEBOXHANDLER printed = a_SetMessageBoxHandler({});

    int answer = 0;
    std::string chosen = "?";
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    a_RegisterWindowClass("PANELPOPUP", [](const CREATESTRUCT&) -> HWND { return new QWidget(nullptr, Qt::Tool); });
    HWND framed = nullptr;
    popup.setWindowTitle("Weather graph");
    struct Case {
        const char* what;
        std::function<void()> open;
        std::string name;
        std::function<bool()> returnedCancelled;
    };
    const Case cases[] = {
        {"a message box",
         [&] { answer = a_MessageBox("Delete the schedule?", MB_YESNO | MB_ICONQUESTION, "Confirm"); }, "Confirm",
         [&] { return answer == IDNO; }},
        {"a dialog",
         [&] {
             QDialog dialog;
             dialog.setWindowTitle("Settings");
             answer = dialog.exec();
         },
         "Settings", [&] { return answer == QDialog::Rejected; }},
        {"a menu",
         [&] {
             QMenu menu;
             menu.addAction("Reset");
             answer = menu.exec(QPoint(0, 0)) ? 1 : 0;
         },
         "a menu", [&] { return answer == 0; }},
        {"a file chooser",
         [&] {
             FILEDIALOGREQUEST request;
             request.title = "Open schedule";
             chosen = a_FileDialog(request);
         },
         "Open schedule", [&] { return chosen.empty(); }},
        {"a pop-up window", [&] { popup.show(); }, "Weather graph", [&] {
             QCoreApplication::processEvents();
             return popup.isHidden();
         }},
        // Closed as the station's window system closes them: destroyed, so that the control's
        // next click finds none open and opens it anew.
        {"a pop-up of the framework's classes",
         [&] {
             CREATESTRUCT cs;
             cs.className = "PANELPOPUP";
             framed = a_CreateWindow(cs);
             framed->setWindowTitle("Boiler info");
             framed->show();
         },
         "Boiler info", [&] {
             QCoreApplication::processEvents();
             return !a_IsWindow(framed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        action = c.open;
        answer = -1;
        const PanelInput::Outcome outcome = Click(onButton);
        EXPECT_TRUE(c.returnedCancelled());
        EXPECT_EQ(outcome.notices, std::vector<std::string>{"Opens only at the station: " + c.name});
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.shown.empty());
    }

    // The station's own windows show as ever.
    popup.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.shown, std::vector<std::string>{"Weather graph"});
    a_SetMessageBoxHandler(printed);
    a_UnregisterWindowClass("PANELPOPUP");
}

// The browser counts a scroll down as positive, Qt a turn away from the user: up raises a slider.
TEST_F(PanelInputTest, WheelTurnsTheWayTheBrowserScrolled)
{
    auto* slider = page.AddWindow<QSlider>(QRect(10, 10, 30, 200), 1);
    slider->setRange(0, 100);
    slider->setValue(50);
    WebPanelInput wheel = Event(Kind::Wheel, {20, 100});
    wheel.deltaY = -100;
    EXPECT_TRUE(Send(wheel).delivered);
    EXPECT_GT(slider->value(), 50);
    wheel.deltaY = 200;
    Send(wheel);
    EXPECT_LT(slider->value(), 50);
}

// A control's modal dialog runs an event loop inside the first session's click: a second
// session's click handled in that loop reaches its own control, and its window stays its own.
TEST_F(PanelInputTest, ClickOfAnotherSessionInsideAControlsModalLoopReachesItsControl)
{
    auto* first = page.AddWindow<QPushButton>(QRect(10, 10, 80, 30), 1);
    auto* second = page.AddWindow<QPushButton>(QRect(200, 10, 80, 30), 1);
    PanelInput other(page);
    PanelInput::Outcome otherOutcome;
    int secondClicks = 0;
    QObject::connect(second, &QPushButton::clicked, [&] {
        ++secondClicks;
        QMenu menu;
        menu.addAction("Reset");
        menu.exec(QPoint(0, 0));
    });
    QObject::connect(first, &QPushButton::clicked, [&] {
        QMetaObject::invokeMethod(
            first,
            [&] {
                otherOutcome = other.Deliver(Event(Kind::Down, {210, 20}), 0, 1);
                const PanelInput::Outcome up = other.Deliver(Event(Kind::Up, {210, 20}), 0, 1);
                otherOutcome.notices.insert(otherOutcome.notices.end(), up.notices.begin(), up.notices.end());
            },
            Qt::QueuedConnection);
        QDialog dialog;
        dialog.setWindowTitle("Settings");
        dialog.exec();
    });

    const PanelInput::Outcome outcome = Click({20, 20});
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(otherOutcome.notices, std::vector<std::string>{"Opens only at the station: a menu"});
    EXPECT_EQ(outcome.notices, std::vector<std::string>{"Opens only at the station: Settings"});
}

TEST(PanelKeys, BrowserKeyNamesAreQtKeys)
{
    const std::pair<const char*, int> cases[] = {
        {"a", Qt::Key_A},          {"A", Qt::Key_A},       {"7", Qt::Key_7},         {"+", Qt::Key_Plus},
        {" ", Qt::Key_Space},      {"Enter", Qt::Key_Return}, {"ArrowUp", Qt::Key_Up}, {"F1", Qt::Key_F1},
        {"F12", Qt::Key_F12},      {"F0", Qt::Key_unknown}, {"F01", Qt::Key_unknown}, {"F25", Qt::Key_unknown},
        {"Dead", Qt::Key_unknown}, {"", Qt::Key_unknown},  {"\xC3\xA4", 0xC4},         {"Backspace", Qt::Key_Backspace},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(PanelKeyCode(name), key) << name;
}

// A control's line run by a browser's click: `changelayer` switches the session's layer only.
class PanelLayerLines : public doctest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        for (int number = 1; number <= 4; ++number)
            Load("layer=" + std::to_string(number) + ",Layer" + std::to_string(number) + ",,0xffffff,,");
        Line("changelayer=1");
        auto* button = page.AddWindow<QPushButton>(QRect(10, 10, 80, 30), 0b1111);
        QObject::connect(button, &QPushButton::clicked, [this] {
            for (const std::string& line : lines)
                Line(line);
            readBack = Read("changelayer");
        });
    }
    long Line(const std::string& line) { return Doc().OnLoad(0, reinterpret_cast<long>(line.c_str())); }
    std::string Read(const char* keyword)
    {
        std::vector<char> text(REQUEST_TEXT_SIZE, '\0');
        REQUESTITEM request;
        request.dwOperation = REQ_FIND;
        request.pValue = const_cast<char*>(keyword);
        if (!Doc().OnMessage(0, reinterpret_cast<long>(&request)))
            return "?";
        request.dwOperation = REQ_GET;
        request.dwType = TYPE_TEXT;
        request.pValue = text.data();
        Doc().OnMessage(0, reinterpret_cast<long>(&request));
        return text.data();
    }
    int StationLayer() { return Doc().GetLayerList().GetActiveLayerNumber(); }

    PanelTestPage page;
    PanelInput input{page};
    std::vector<std::string> lines;
    std::string readBack;  // what the click read of "changelayer"
};

TEST_F(PanelLayerLines, ChangeLayerSwitchesTheSessionsLayerWithinItsUsersLayers)
{
    struct Case {
        const char* what;
        uint32_t userLayers;
        std::vector<std::string> lines;
        std::optional<int> layer;
        const char* reads;  // the session's layer, counted from 1
    };
    const Case cases[] = {
        {"a layer of the user", 0b1111, {"changelayer=3"}, 2, "3"},
        {"a layer the user lacks", 0b0011, {"changelayer=3"}, std::nullopt, "1"},
        {"a layer the project lacks", 0b1111, {"changelayer=9"}, std::nullopt, "1"},
        {"the last of two", 0b1111, {"changelayer=3", "changelayer=4"}, 3, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines = c.lines;
        PanelInput::Outcome outcome = input.Deliver(Event(Kind::Down, {20, 20}), 0, c.userLayers);
        EXPECT_FALSE(outcome.layer);
        outcome = input.Deliver(Event(Kind::Up, {20, 20}), 0, c.userLayers);
        EXPECT_EQ(outcome.layer, c.layer);
        EXPECT_EQ(readBack, c.reads);
        EXPECT_EQ(StationLayer(), 0);
    }

    // Outside a browser's input the station's layer switches as before.
    EXPECT_EQ(Line("changelayer=3"), 1);
    EXPECT_EQ(StationLayer(), 2);
    EXPECT_EQ(Read("changelayer"), "3");
}

}  // namespace
