#pragma once
// The frame's pictures, named by their resource numbers and drawn in code: the splash picture,
// the image strips of the two tool bars and the tray icon.

#include <QIcon>
#include <QImage>

// A null image for a number that has no picture.
QImage LoadBitmapResource(int id);
// A null icon for a number that has no icon.
QIcon LoadIconResource(int id, int size = 16);
