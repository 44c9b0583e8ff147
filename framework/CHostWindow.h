#pragma once
// A plain window for an object without a window class of its own: it answers the object protocol
// through WindowProc and is the parent of the object's child windows.

#include "ObjectWindow.h"
#include "basalt_export.h"

#include <QWidget>

class BASALT_EXPORT CHostWindow : public QWidget, public CObjectWindow {
public:
    explicit CHostWindow(QWidget* parent = nullptr) : QWidget(parent), CObjectWindow(this) {}
};
