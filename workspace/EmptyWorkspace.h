#pragma once
// The empty workspace (no layer active: during the login and when no layer may be seen): a
// gradient over the client area and the program's logo in its middle.

#include <QRect>

#include <string>

class QPainter;

namespace EmptyWorkspace {

// `ownName`: the program runs under its own name ("Kelonet"): two vertical blue bands and
// "\Bitmaps\Kelonet.bmp"; otherwise four blue quarters and "\Bitmaps\setup.bmp".
void Draw(QPainter& dc, const QRect& client, bool ownName);
// The logo file of the variant (Windows form, below the program folder).
const char* LogoFile(bool ownName);
// Forgets the loaded logos and gradients (tests that change the program folder).
void Reset();

} // namespace EmptyWorkspace
