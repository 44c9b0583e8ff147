/*
 * Keeps one text per registered widget and shows that text as a tip when the widget gets a
 * tool-tip event. Registering installs this object as the widget's event filter and drops the
 * entry when the widget is destroyed; RemoveTool undoes both.
 */
#include "CStationToolTip.h"

#include "basalt.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

void CStationToolTip::AddTool(QWidget* tool, const std::string& text)
{
    if (!tool)
        return;
    // A second AddTool for the same widget only replaces its text, so the filter and the destroyed
    // connection are made once.
    if (m_tools.emplace(tool, text).second) {
        tool->installEventFilter(this);
        connect(tool, &QObject::destroyed, this, [this](QObject* gone) { m_tools.erase(gone); });
    } else {
        m_tools[tool] = text;
    }
}

void CStationToolTip::RemoveTool(QWidget* tool)
{
    if (m_tools.erase(tool)) {
        tool->removeEventFilter(this);
        disconnect(tool, &QObject::destroyed, this, nullptr);
    }
}

QString CStationToolTip::TipText(const std::string& text)
{
    // The text is escaped, so "<" shows as written; pre keeps its spacing and breaks it only at
    // line feeds.
    return "<p style='white-space:pre'>" + a_AnsiToQString(text).toHtmlEscaped() + "</p>";
}

bool CStationToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto it = m_tools.find(watched);
    if (it == m_tools.end())
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), TipText(it->second), static_cast<QWidget*>(watched));
    return true;
}
