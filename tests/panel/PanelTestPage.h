#pragma once
// A page for the panel's tests: a plain colour per layer, rectangles the page draws itself and
// child widgets of a host widget standing for the objects' windows, each on one layer.

#include "PanelPage.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <vector>

class PanelTestPage : public PanelPage {
public:
    struct Drawn {
        int layer = 0;
        QRect rect;
        QColor colour;
    };
    struct Window {
        int layer = 0;
        QWidget* widget = nullptr;
    };

    explicit PanelTestPage(QSize size = {256, 192}) : m_size(size) { m_host.resize(size); }

    uint64_t Generation() const override { return m_generation; }
    QSize Size() const override { return m_size; }
    std::vector<PanelLayer> Layers() const override { return layers; }
    std::vector<PanelObject> ObjectsOn(int layer) const override
    {
        std::vector<PanelObject> on;
        for (const Drawn& drawn : drawnObjects)
            if (drawn.layer == layer)
                on.push_back({nullptr, nullptr, drawn.rect});
        for (const Window& window : windows)
            if (window.layer == layer)
                on.push_back({nullptr, window.widget, window.widget->geometry()});
        return on;
    }
    void DrawGround(QPainter& dc, const QRect& area, int layer) override
    {
        dc.fillRect(area, QColor::fromHsv(layer * 40 % 360, 40, 230));
        for (const Drawn& drawn : drawnObjects)
            if (drawn.layer == layer && drawn.rect.intersects(area))
                dc.fillRect(drawn.rect.intersected(area), drawn.colour);
    }
    void SetChangeListener(std::function<void(const QRect&)> listener) override { m_listener = std::move(listener); }

    // A drawn object's colour changes and the page tells of its repaint, as the station's view does.
    void Recolour(size_t index, QColor colour)
    {
        drawnObjects[index].colour = colour;
        if (m_listener)
            m_listener(drawnObjects[index].rect);
    }
    // A window on `layer` at `rect`, hidden as the windows of the layers the station does not show.
    template <typename W>
    W& AddWindow(int layer, QRect rect)
    {
        auto* widget = new W(&m_host);  // owned by the host
        widget->setGeometry(rect);
        widget->hide();
        windows.push_back({layer, widget});
        return *widget;
    }
    // Another project: new objects, a new generation.
    void Replace()
    {
        drawnObjects.clear();
        ++m_generation;
    }
    bool Listening() const { return bool(m_listener); }

    std::vector<PanelLayer> layers{{0, "Main"}, {1, "Service"}, {2, "Audio"}};
    std::vector<Drawn> drawnObjects;
    std::vector<Window> windows;

private:
    QWidget m_host;
    QSize m_size;
    uint64_t m_generation = 1;
    std::function<void(const QRect&)> m_listener;
};
