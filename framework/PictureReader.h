#pragma once
// What the framework's picture reader takes, asked without reading the picture.

#include <string>

// True when the file (file system path) is a picture of a format the reader knows whose header
// stays within BITMAP_PIXEL_LIMIT; traced otherwise.
bool IsReadablePicture(const std::string& file);
