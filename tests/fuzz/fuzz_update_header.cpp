// The 4100-byte header that starts every project transfer, and the name under which the received
// file is stored: the name never leaves the "Projects" folder, and a header read back gives what
// was written.
#include "UpdateFileHeader.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<char, UPDATE_HEADER_SIZE> bytes{};
    memcpy(bytes.data(), data, std::min(size, bytes.size()));
    const auto header = DecodeUpdateFileHeader(bytes);
    if (!header)
        return 0;
    const std::string name = UpdateStoredName(header->path);
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos
        || name.find('\0') != std::string::npos)
        abort();
    if (header->path.size() >= UPDATE_PATH_SIZE)
        abort();
    const auto again = DecodeUpdateFileHeader(EncodeUpdateFileHeader(header->size, header->path));
    if (!again || again->size != header->size || again->path != header->path)
        abort();
    return 0;
}
