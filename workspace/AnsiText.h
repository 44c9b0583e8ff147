#pragma once
// Texts of files and lines are Windows-1252 bytes; widgets take QString. The conversion happens
// here only.

#include <QString>

#include <string>
#include <string_view>

QString AnsiToQString(std::string_view bytes);
std::string QStringToAnsi(const QString& text);
