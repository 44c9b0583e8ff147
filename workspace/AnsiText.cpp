/*
 * Both conversions pass straight through to basalt's a_AnsiToQString and a_QStringToAnsi.
 */
#include "AnsiText.h"

#include "basalt.h"

QString AnsiToQString(std::string_view bytes) { return a_AnsiToQString(bytes); }

std::string QStringToAnsi(const QString& text) { return a_QStringToAnsi(text); }
