#pragma once
// The layers of a project in reading and creation order; at most one is active. The root object
// runs the select and deselect lines and is told the active layer's number.

#include "LAYERENTRY.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocumentHost;

class CLayerList {
public:
    static constexpr int MAX_LAYERS = 32;
    static constexpr const char* DEFAULT_BACKGROUND = ".\\bitmaps\\view_greybkgnd.bmp";

    void SetRoot(CDocumentHost* root) { m_root = root; }
    // Called with the layer number whenever a layer becomes active (the tab bar follows it).
    void SetActivationListener(std::function<void(int)> listener) { m_onActivated = std::move(listener); }

    int GetActiveLayerNumber() const;
    LAYERENTRY* GetActiveLayer() const;
    LAYERENTRY* FindLayer(int number) const;
    // The numbers of the layers there are, as a bit set: bit n = layer number n.
    uint32_t NumberSet() const;
    // Takes over name, background and colour of the edited copy and makes that layer active
    // without running lines; its number when it became active by this call, else -1.
    int UpdateLayer(const LAYERENTRY* edited);
    // Makes the layer active, running the deselect lines of the others and then its select line
    // when asked; -1 (every layer inactive) when no layer has the number.
    int SelectLayer(int number, bool runLines);

    // The value of a layer line "n,name,background,0xcolour,select,deselect"; false when the
    // number is outside 1..32.
    bool ApplyLine(const std::string& value);
    // Fields are separated by ',' and the line ends at CR or LF: a text holding one of them
    // could not be read back.
    static bool FitsLayerLine(const std::string& text) { return text.find_first_of(",\r\n") == std::string::npos; }
    // The layer line of an entry, without line end.
    static std::string FormatLine(const LAYERENTRY& layer);

    // Adds a layer with the lowest free number and makes it active; null when all are used.
    LAYERENTRY* AddLayer(const std::string& background, uint32_t colour);

    // Moves a layer within the list (the tab bar's reordering); false when nothing moved.
    enum MoveCommand { MOVE_TO_HEAD = 1, MOVE_RIGHT = 2, MOVE_LEFT = 3, MOVE_TO_END = 4 };
    bool MoveLayer(int number, int command);
    // Removes a layer; false when no layer has the number.
    bool RemoveLayer(int number);

    void Clear();
    size_t Size() const { return m_layers.size(); }
    const std::vector<std::unique_ptr<LAYERENTRY>>& Layers() const { return m_layers; }

private:
    using Entries = std::vector<std::unique_ptr<LAYERENTRY>>;
    Entries::const_iterator Position(int number) const;
    void Activated(int number);
    void Publish() const;

    CDocumentHost* m_root = nullptr;
    std::function<void(int)> m_onActivated;
    std::vector<std::unique_ptr<LAYERENTRY>> m_layers;
};
