// Text pasted into the workspace (from the program's own copy, another program or a dropped
// file): cut into lines as the paste cuts them, which must agree with a plain cut (a line ends
// at a NUL for the paste), and every line moved to a paste point as the paste does. The offsets come from the input's first bytes, so any point is reached.
#include "ClipboardText.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t offsets[2] = {0, 0};
    if (size >= sizeof offsets) {
        memcpy(offsets, data, sizeof offsets);
        data += sizeof offsets;
        size -= sizeof offsets;
    }
    const std::string text = fuzz::Text(data, size);
    const std::vector<std::string> lines = clipboardtext::SplitLines(text);
    const std::vector<std::string> plain = fuzz::Lines(text);
    if (lines.size() != plain.size())
        abort();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != plain[i].c_str())
            abort();
    for (const std::string& line : lines)
        clipboardtext::RewriteLine(line, offsets[0], offsets[1]);
    clipboardtext::RewriteLines(lines, offsets[0], offsets[1]);
    return 0;
}
