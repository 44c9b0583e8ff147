#pragma once
// The object of a control whose class no loaded module provides. It keeps the control's
// definition and every line sent to it, and writes them back unchanged and in their order, so a
// project survives being opened and saved where a plug-in is missing.

#include "HOSTINFO.h"
#include "basalt_export.h"

#include <string>
#include <vector>

class BASALT_EXPORT CPlaceholderObject : public HOSTINFO {
public:
    // A definition line cut around the parts that may change: the object's name and its place.
    struct Definition {
        std::string keyword;    // "control" or "mfccontrol"
        std::string className;
        std::string beforeName;  // up to and with the opening double quote
        std::string name;
        std::string beforeRect;  // from the closing double quote to the rectangle
        std::string rectText;
        RECT rect;
    };

    explicit CPlaceholderObject(Definition definition);

    // Records the line; a layer line sets the layers (the project writer writes it back).
    long OnLoad(UINT code, long line) override;
    // Code 0: the definition and the lines that came before the layer line.
    long OnSave(UINT code, long file) override;
    // The lines that came after the layer line (connections), written once every object exists.
    void SaveLaterLines(HANDLE file) const;

    const std::string& GetClassName() const { return m_definition.className; }
    std::string DefinitionLine() const;

private:
    void WriteLines(HANDLE file, const std::vector<std::string>& lines) const;

    Definition m_definition;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_laterLines;
    bool m_layerSeen = false;
};
