#pragma once
// The functions or connections list of the configuration page. Its window text ("Functions",
// "Connections") marks it, and the viewport inside it, as a drop target of the functions dialog,
// which hands the dropped lines to the list's owner; lines that reach the list itself go on to
// the page.

#include "ObjectWindow.h"

#include <QListWidget>

class CVexoNameList : public QListWidget, public CObjectWindow {
public:
    CVexoNameList(QWidget* page, int id, const QString& text);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
