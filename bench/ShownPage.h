#pragma once
// A root object with one grey layer, shown by a view in a 1280x1024 scroller (offscreen), for the
// benchmarks of the page.

#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNView.h"
#include "CViewScroller.h"

#include <QCoreApplication>

#include <memory>

struct ShownPage {
    CDocumentHost root;
    CLayerList layers;
    CPNView* view = nullptr;
    std::unique_ptr<CViewScroller> scroller;

    ShownPage()
    {
        layers.SetRoot(&root);
        layers.ApplyLine("1,Main,\\Bitmaps\\none.bmp,0xc0c0c0,,");
        layers.SelectLayer(0, false);
        view = new CPNView(&root, &layers);
        scroller = std::make_unique<CViewScroller>(view);
        scroller->resize(1280, 1024);
        scroller->show();
    }
};

// A shown page after its first update, whose objects go before the view.
struct UpdatedPage : ShownPage {
    UpdatedPage()
    {
        view->OnInitialUpdate();
        QCoreApplication::processEvents();
    }
    ~UpdatedPage()
    {
        root.DestroyObjects();
        scroller.reset();
    }
};
