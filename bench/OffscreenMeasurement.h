#pragma once
// The start of a measuring process that needs widgets: an offscreen application, with this thread
// as the user-interface thread.
#include "basalt.h"

#include <QApplication>

#include <cstdlib>

template <typename Measure>
int RunOffscreen(int argc, char** argv, Measure measure)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    return measure();
}
