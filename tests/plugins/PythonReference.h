#pragma once
// Runs tests/plugins/filter_reference.py and gives its output lines.

#include "PythonInterpreter.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

// The script's output for `arguments`, with `input` on its standard input; empty when it failed.
inline std::vector<std::string> FilterReference(const QStringList& arguments, const std::string& input = {})
{
    QProcess script;
    script.start(Python(), QStringList{QString(KELONET_SOURCE_DIR) + "/tests/plugins/filter_reference.py"} + arguments);
    if (!script.waitForStarted(UNTIL_DONE))
        return {};
    script.write(input.data(), qint64(input.size()));
    script.closeWriteChannel();
    if (!script.waitForFinished(UNTIL_DONE) || script.exitCode() != 0)
        return {};
    std::vector<std::string> lines;
    for (const QByteArray& line : script.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}
