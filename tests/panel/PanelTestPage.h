#pragma once
// A page of widgets for the panel's tests: a parent widget standing for the station's view, the
// controls' windows as its children, and the layers each object stands on. The ground of a layer
// is a plain colour of its own; the objects the page draws may be given a colour to draw in.

#include "HOSTINFO.h"
#include "PanelPage.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class PanelTestPage : public PanelPage {
public:
    PanelTestPage() { view.resize(400, 300); }

    // A window of its own on `layers` (bit n = layer n), stacked above the windows before it.
    template <class Widget = QWidget>
    Widget* AddWindow(const QRect& rect, uint32_t layers)
    {
        auto* window = new Widget(&view);
        window->setGeometry(rect);
        Add(PanelObject{Object(), window, rect}, layers);
        return window;
    }
    // An object the page draws.
    void AddDrawn(HOSTINFO* object, const QRect& rect, uint32_t layers) { Add(PanelObject{object, nullptr, rect}, layers); }
    // An object the page draws in `colour`; its number for Recolour.
    size_t AddPainted(const QRect& rect, uint32_t layers, QColor colour)
    {
        AddDrawn(Object(), rect, layers);
        m_colours.push_back({rect, layers, colour});
        return m_colours.size() - 1;
    }
    // A painted object's colour changes and the page tells of its repaint, as the station's view does.
    void Recolour(size_t painted, QColor colour)
    {
        m_colours[painted].colour = colour;
        if (m_listener)
            m_listener(m_colours[painted].rect);
    }
    const QRect& PaintedRect(size_t painted) const { return m_colours[painted].rect; }

    uint64_t Generation() const override { return generation; }
    QSize Size() const override { return view.size(); }
    std::vector<PanelLayer> Layers() const override
    {
        std::vector<PanelLayer> layers;
        for (int number = 0; number < layerCount; ++number)
            layers.push_back({number, "Layer " + std::to_string(number + 1)});
        return layers;
    }
    std::vector<PanelObject> ObjectsOn(int layer) const override
    {
        std::vector<PanelObject> on;
        for (const auto& [object, layers] : m_objects)
            if (layers >> layer & 1)
                on.push_back(object);
        // The drawn objects first, the windows above them.
        std::stable_partition(on.begin(), on.end(), [](const PanelObject& object) { return !object.window; });
        return on;
    }
    void DrawGround(QPainter& dc, const QRect& area, int layer) override
    {
        dc.fillRect(area, QColor::fromHsv(layer * 40 % 360, 40, 230));
        for (const Painted& painted : m_colours)
            if (painted.layers >> layer & 1)
                dc.fillRect(painted.rect.intersected(area), painted.colour);
    }
    void SetChangeListener(std::function<void(const QRect&)> listener) override { m_listener = std::move(listener); }

    QWidget view;
    uint64_t generation = 1;
    int layerCount = 4;

private:
    struct Painted {
        QRect rect;
        uint32_t layers = 0;
        QColor colour;
    };

    HOSTINFO* Object()
    {
        return &m_hosts.emplace_back();
    }
    void Add(const PanelObject& object, uint32_t layers) { m_objects.emplace_back(object, layers); }

    std::deque<HOSTINFO> m_hosts;  // kept in place
    std::vector<std::pair<PanelObject, uint32_t>> m_objects;
    std::vector<Painted> m_colours;
    std::function<void(const QRect&)> m_listener;
};
