/*
 * Packs and unpacks the fixed-size transfer header and derives the stored file name from the
 * sender's path.
 */
#include "UpdateFileHeader.h"

#include <algorithm>
#include <cstring>

std::array<char, UPDATE_HEADER_SIZE> EncodeUpdateFileHeader(uint32_t size, const std::string& path)
{
    std::array<char, UPDATE_HEADER_SIZE> bytes{};
    // Little-endian: a size of 0x01020304 gives the bytes 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((size >> (8 * i)) & 0xFF);
    // At most 4095 path bytes are copied into the zero-filled array, so the field always keeps at
    // least one NUL and a longer path is cut.
    std::memcpy(bytes.data() + 4, path.data(), std::min(path.size(), UPDATE_PATH_SIZE - 1));
    return bytes;
}

std::optional<UpdateFileHeader> DecodeUpdateFileHeader(const std::array<char, UPDATE_HEADER_SIZE>& bytes)
{
    const char* field = bytes.data() + 4;
    // The NUL must lie inside the 4096-byte field; a header without one is refused rather than
    // read past.
    const void* end = std::memchr(field, 0, UPDATE_PATH_SIZE);
    if (!end)
        return std::nullopt;
    UpdateFileHeader header;
    for (int i = 0; i < 4; ++i)
        header.size |= uint32_t(uint8_t(bytes[size_t(i)])) << (8 * i);
    header.path.assign(field, static_cast<const char*>(end));
    return header;
}

std::string UpdateStoredName(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return {};
    // "C:\proj\a.prj" gives "a.prj"; "dir/" gives an empty name, and "a.prj" with no separator
    // returns empty above.
    std::string name = path.substr(separator + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}
