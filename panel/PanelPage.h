#pragma once
// What the browser panels need of the station's page, whichever view shows it: its size and
// layers, the objects standing on a layer in the order the station stacks them, and the drawing
// of a layer's ground. Window thread only. Every HOSTINFO and QWidget pointer handed out is good
// until Generation() changes (a project opened or closed) and must not be kept past it.

#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HOSTINFO;
class QPainter;
class QWidget;

struct PanelObject {
    HOSTINFO* object = nullptr;
    QWidget* window = nullptr;  // the object's own window; null for an object the page draws
    QRect rect;                 // where it stands on the page
};

struct PanelLayer {
    int number = 0;  // counted from 0
    std::string name;
};

class PanelPage {
public:
    virtual ~PanelPage() = default;
    // Changes whenever the page's objects or layers were replaced.
    virtual uint64_t Generation() const = 0;
    // The area a browser shows, from the page's origin.
    virtual QSize Size() const = 0;
    virtual std::vector<PanelLayer> Layers() const = 0;
    // The top-level objects on `layer` as the station's view decides (by their own layers), from
    // the bottom: the objects the page draws first, then the windows in their stacking order.
    virtual std::vector<PanelObject> ObjectsOn(int layer) const = 0;
    // Paints the layer's colour, its tiled picture and the windowless objects on it in `area`
    // (page coordinates; the painter's origin is the page's).
    virtual void DrawGround(QPainter& dc, const QRect& area, int layer) = 0;
    // `listener` hears of every page rectangle the station repaints for the ground or a
    // windowless object, whatever its layer; empty stops it.
    virtual void SetChangeListener(std::function<void(const QRect&)> listener) = 0;
};
