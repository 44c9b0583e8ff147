#pragma once
// The framework's picture reader: only plain files, read from the descriptor opened once, held to
// BITMAP_PIXEL_LIMIT.

#include "basalt_export.h"

#include <QImage>

#include <string>

// True when the file (file system path) is a picture of a format the reader knows whose header
// stays within BITMAP_PIXEL_LIMIT; traced otherwise.
bool IsReadablePicture(const std::string& file);

// The picture in the file (file system path); a null image (traced) when it can not be read.
BASALT_EXPORT QImage a_ReadPicture(const std::string& file);
