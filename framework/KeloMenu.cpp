/*
 * Wraps a menu bar or a popup menu as the one widget pointer that the menu calls read.
 */
#include "KeloMenu.h"

#include <QMenu>
#include <QMenuBar>

KeloMenu::KeloMenu(QMenuBar* bar) : m_widget(bar) {}

KeloMenu::KeloMenu(QMenu* menu) : m_widget(menu) {}
