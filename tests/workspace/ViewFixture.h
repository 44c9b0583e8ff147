/*
 * Builds one view over a recording root and a two-layer list, shown in a scroller, so tests can
 * put objects on the page and read back pixels or root calls. SetUp fills the layers before it
 * creates the view. The view is created before the scroller that takes it, and both exist before
 * any object is added. Each test object registers itself with the root when it is built and
 * removes itself when it is destroyed. TearDown destroys the objects before the scroller. Screen
 * grabs the viewport, so it sees both the view's own drawing and its child widgets.
 */
#pragma once
// A shown workspace view in a scroller, with a root object that records what reaches it, two
// layers, and helpers to put test objects on the page.

#include "NullDocumentFrame.h"
#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNView.h"
#include "CDrawable.h"
#include "CViewScroller.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace viewtest {

// Qt QRgb values are 0xAARRGGBB with full alpha; the layer lines in SetUp use the reversed
// COLORREF order instead.
constexpr QRgb RED = 0xFFFF0000;
constexpr QRgb BLUE = 0xFF0000FF;
constexpr QRgb GREEN = 0xFF00FF00;
constexpr QRgb YELLOW = 0xFFFFFF00;

// Records the root operations the view hands on; each answers its own number.
class RecordingRoot : public CDocumentHost {
public:
    // One entry per root call, kept in arrival order.
    struct Call {
        std::string op;
        UINT code;
        long param;
    };
    long OnMessage(UINT code, long request) override { return Record("OnMessage", code, request, 11); }
    // The long carries a pointer to a C string; a zero line is still recorded but adds nothing to
    // m_lines.
    long OnLoad(UINT code, long line) override
    {
        if (line)
            m_lines.push_back(reinterpret_cast<const char*>(line));
        return Record("OnLoad", code, line, 12);
    }
    long OnSystem(UINT code, long param) override { return Record("OnSystem", code, param, 13); }
    long OnSaveToListCtrl(UINT code, long param) override { return Record("OnSaveToListCtrl", code, param, 14); }

    // Returns a copy taken under the lock, so a test can inspect it while other threads keep
    // recording.
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> m_lines;

private:
    // Appends under the lock and hands back the fixed answer, so each override stays one
    // expression.
    long Record(const char* op, UINT code, long param, long answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(Call{op, code, param});
        return answer;
    }
    // Mutable so the const calls() can lock it.
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// A control: an opaque widget of one colour owning its object.
class TestControl : public QWidget, public CObjectWindow {
public:
    // Geometry comes from the RECT as width right-left and height bottom-top, so RECT{10,20,50,60}
    // gives a 40 x 40 widget at (10,20). The object is tied to this window, unlike TestDrawable,
    // and is added to the root only once it is fully set up.
    TestControl(HOSTINFO* root, QWidget* parent, const char* name, RECT rect, int layer, QRgb colour)
        : QWidget(parent), CObjectWindow(this), m_colour(colour)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        a_InitializeHostinfo(this, &m_object, root);
        m_object.SetName(name);
        m_object.m_rcPosition = rect;
        setonebit(&m_object.m_dwLayers, layer, 1);
        setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        a_AddHostinfo(root, &m_object);
    }
    // Removes the object from the parent it records in m_pParent.
    ~TestControl() override { a_RemoveHostinfo(m_object.m_pParent, &m_object); }
    // A new colour, painted at the next paint event.
    void SetColour(QRgb colour)
    {
        m_colour = colour;
        update();
    }
    // This is how the view gets from the window back to its object; every other message answers 0.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        return message == WM_APP_GETHOSTINFO ? reinterpret_cast<LRESULT>(&m_object) : 0;
    }
    HOSTINFO m_object;

protected:
    // Fills every pixel, which matches the opaque-paint attribute set in the constructor.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(m_colour)); }

private:
    QRgb m_colour;
};

// A windowless object that fills its rectangle.
class TestDrawable : public HOSTINFO, public CDrawable {
public:
    // The object is its own HOSTINFO and is initialised with no window.
    TestDrawable(HOSTINFO* root, const char* name, RECT rect, int layer, QRgb colour) : m_colour(colour)
    {
        a_InitializeHostinfo(nullptr, this, root);
        SetName(name);
        m_rcPosition = rect;
        m_dwPlacedKind = 1;
        setonebit(&m_dwLayers, layer, 1);
        a_AddHostinfo(root, this);
    }
    ~TestDrawable() { a_RemoveHostinfo(m_pParent, this); }
    // Ignores the clip rectangle and fills its whole position in the painter's coordinates. The
    // draws count lets tests see how often it was painted.
    void Draw(QPainter& dc, const RECT&) override
    {
        ++draws;
        dc.fillRect(QRect(m_rcPosition.left, m_rcPosition.top, m_rcPosition.right - m_rcPosition.left,
                          m_rcPosition.bottom - m_rcPosition.top),
                    QColor::fromRgb(m_colour));
    }
    int draws = 0;

private:
    QRgb m_colour;
};

// A frame that keeps the status texts it is given.
class StatusFrame : public NullDocumentFrame {
public:
    // Keeps every text in order; Last gives an empty string when none came.
    void SetStatusText(const char* text) override { texts.emplace_back(text); }
    std::string Last() const { return texts.empty() ? std::string() : texts.back(); }
    std::vector<std::string> texts;
};

class ViewFixture : public ::testing::Test {
protected:
    static constexpr int CLIENT_W = 400;
    static constexpr int CLIENT_H = 300;

    // The Bitmaps folder must exist so that SavePattern can write into it. The root is set on the
    // layer list before the lines that fill it are applied. The scroller is resized and shown so
    // that Screen has a real client area to grab.
    void SetUp() override
    {
        QDir().mkpath(QString::fromStdString(folder.file("Bitmaps")));
        layers.SetRoot(&root);
        // Layer 1 red, layer 2 blue (COLORREF 0x00BBGGRR), no pictures.
        layers.ApplyLine("1,Main,\\Bitmaps\\none.bmp,0x0000ff,,");
        layers.ApplyLine("2,Other,\\Bitmaps\\none.bmp,0xff0000,,");
        layers.SelectLayer(0, false);
        view = new CPNView(&root, &layers);
        scroller = std::make_unique<CViewScroller>(view);
        scroller->resize(CLIENT_W, CLIENT_H);
        scroller->show();
    }

    // Controls are Qt children of the view, which the scroller owns. Deleting the scroller first
    // would delete them with the view, and their unique_ptrs would then delete them a second time.
    void TearDown() override
    {
        drawables.clear();
        controls.clear();
        scroller.reset();
    }

    // Parenting to the view makes the control show in Screen. The returned reference stays valid
    // as the vector grows, because the vector moves only the pointers.
    TestControl& AddControl(const char* name, RECT rect, int layer, QRgb colour)
    {
        controls.push_back(std::make_unique<TestControl>(&root, view, name, rect, layer, colour));
        return *controls.back();
    }

    TestDrawable& AddDrawable(const char* name, RECT rect, int layer, QRgb colour)
    {
        drawables.push_back(std::make_unique<TestDrawable>(&root, name, rect, layer, colour));
        return *drawables.back();
    }

    // Saves a 30 x 20 picture whose every pixel differs as the file `name` of "Bitmaps".
    QImage SavePattern(const std::string& name) const
    {
        // Red is x*8 (0..232) and green is y*12 (0..228), with blue fixed at 77. Pixel (29,19) is
        // therefore (232,228,77), and no two positions share a colour.
        QImage tile(30, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                tile.setPixel(x, y, qRgb(x * 8, y * 12, 77));
        // A failed save is reported, but the tile is still returned.
        EXPECT_TRUE(tile.save(QString::fromStdString(folder.file("Bitmaps/" + name)), "BMP"));
        return tile;
    }

    // What the client area shows, child windows included.
    QImage Screen() const { return scroller->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Members are destroyed in reverse order, so the root outlives the layer list and every object
    // that removes itself from it.
    TempProgramFolder folder;
    RecordingRoot root;
    CLayerList layers;
    CPNView* view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> scroller;
    std::vector<std::unique_ptr<TestControl>> controls;
    std::vector<std::unique_ptr<TestDrawable>> drawables;
};

} // namespace viewtest
