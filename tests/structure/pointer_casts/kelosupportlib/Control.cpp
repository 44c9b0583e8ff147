#include "Control.h"

long Control::OnLoad(UINT code, long line)
{
    const char* text = reinterpret_cast<const char*>(line);
    // reinterpret_cast<const char*>(line) in a comment is no cast
    return Execute(code, text, "reinterpret_cast<long>(this) in a text is none either");
}
