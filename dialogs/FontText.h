#pragma once
// A font record (the font a font chooser edits) and the font text of the framework's shared
// fonts: "face,points", then ",bold" and ",italic" as the record has them.

#include "basalt.h"

#include <QFont>

#include <string>

// The record's size in whole points: its point size rounded, or for a font sized in pixels the
// points those pixels make on a 96 dpi screen; always 1 to 1000.
int PointSizeOf(const QFont& record);

// Bold counts from the weight "bold" up.
std::string FontTextOf(const QFont& record);

// The record a chooser starts from: the shared font, or the application's font for none.
QFont FontRecordOf(HFONT font);
