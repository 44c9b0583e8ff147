#pragma once
// Texts of files and lines are Windows-1252 bytes; widgets take QString.

#include "basalt_export.h"

#include <string>
#include <string_view>

class QString;
class QStringView;

// Windows-1252 bytes as the text a widget shows, and back ('?' for what the code page lacks).
BASALT_EXPORT QString a_AnsiToQString(std::string_view text);
BASALT_EXPORT std::string a_QStringToAnsi(const QString& text);
BASALT_EXPORT std::string a_QStringToAnsi(QStringView text);
