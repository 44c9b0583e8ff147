#pragma once
// The station's page for the browser panels: the workspace view the station shows now, any of its
// layers drawn without switching what the station shows. The view is asked for anew at each call;
// another view, a project shown or closed, or a change of the layer list makes a new generation.
// Window thread only.

#include "PanelPage.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPNView;

class CPNViewPanelPage : public PanelPage {
public:
    static constexpr int GRID = 64;  // the used area grows in steps of the grid
    static constexpr int MIN_WIDTH = 320;
    static constexpr int MIN_HEIGHT = 240;

    // `currentView` answers the view the station shows now, or null.
    explicit CPNViewPanelPage(std::function<CPNView*()> currentView);
    // The view's listener is stopped.
    ~CPNViewPanelPage() override;
    CPNViewPanelPage(const CPNViewPanelPage&) = delete;
    CPNViewPanelPage& operator=(const CPNViewPanelPage&) = delete;

    uint64_t Generation() const override;
    // The area the page's objects use on any layer, from the origin, rounded up to the grid: at
    // least MIN_WIDTH x MIN_HEIGHT, at most the page.
    QSize Size() const override;
    std::vector<PanelLayer> Layers() const override;
    std::vector<PanelObject> ObjectsOn(int layer) const override;
    void DrawGround(QPainter& dc, const QRect& area, int layer) override;
    void SetChangeListener(std::function<void(const QRect&)> listener) override;

private:
    // What of a layer makes the panels' tabs and ground.
    struct LayerMark {
        int number = 0;
        std::string name;
        std::string background;
        uint32_t colour = 0;
        bool operator==(const LayerMark&) const = default;
    };
    // The view shown now; the listener follows it to another view, which starts a new generation.
    CPNView* View() const;
    static std::vector<LayerMark> LayerMarks(const CPNView* view);

    std::function<CPNView*()> m_currentView;
    std::function<void(const QRect&)> m_listener;
    // What was last seen of the station; following it is no change of the page, hence mutable.
    mutable QPointer<CPNView> m_view;
    mutable bool m_hadView = false;
    mutable uint64_t m_viewGeneration = 0;
    mutable std::vector<LayerMark> m_layers;
    mutable uint64_t m_generation = 0;
};
