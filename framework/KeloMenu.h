#pragma once
// A menu the framework's menu calls work on: a menu bar or a popup menu, and nothing else, so a
// window that is no menu cannot reach them. Null when made from nothing. It owns nothing: the
// menu belongs to its window.

#include "basalt_export.h"

#include <cstddef>

class QMenu;
class QMenuBar;
class QWidget;

class BASALT_EXPORT KeloMenu {
public:
    KeloMenu() = default;
    KeloMenu(std::nullptr_t) {}
    KeloMenu(QMenuBar* bar);
    KeloMenu(QMenu* menu);

    QWidget* Widget() const { return m_widget; }
    explicit operator bool() const { return m_widget != nullptr; }

private:
    QWidget* m_widget = nullptr;
};
