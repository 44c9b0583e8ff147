#pragma once
// A page of widgets for the panel's tests: a parent widget standing for the station's view, the
// controls' windows as its children, and the layers each object stands on.

#include "HOSTINFO.h"
#include "PanelPage.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <deque>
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
    void DrawGround(QPainter&, const QRect&, int) override {}
    void SetChangeListener(std::function<void(const QRect&)>) override {}

    QWidget view;
    uint64_t generation = 1;
    int layerCount = 4;

private:
    HOSTINFO* Object()
    {
        return &m_hosts.emplace_back();
    }
    void Add(const PanelObject& object, uint32_t layers) { m_objects.emplace_back(object, layers); }

    std::deque<HOSTINFO> m_hosts;  // kept in place
    std::vector<std::pair<PanelObject, uint32_t>> m_objects;
};
