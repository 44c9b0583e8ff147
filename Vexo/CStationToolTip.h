#pragma once
// The one tip window that every wall station uses: each station registers itself as a tool with
// its text. Tips break only at the line feeds of their text.

#include <QObject>

#include <map>
#include <string>

class QWidget;

class CStationToolTip : public QObject {
public:
    // Adds the tool or replaces its text; the tool leaves by itself when it is destroyed.
    void AddTool(QWidget* tool, const std::string& text);
    void RemoveTool(QWidget* tool);
    // The tip text as it is shown (rich text that keeps the lines as they are).
    static QString TipText(const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<QObject*, std::string> m_tools;
};
