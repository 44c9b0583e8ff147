#pragma once
// The python interpreter that runs the tests' peer scripts.

#include <QFile>
#include <QString>

// The interpreter of the python3 package when it is there (no start-up wrappers), else the
// one on the search path.
inline QString Python()
{
    return QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
}
