#pragma once
// The header that starts every project transfer, and the name under which a received file is
// stored.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

constexpr size_t UPDATE_PATH_SIZE = 4096;
constexpr size_t UPDATE_HEADER_SIZE = 4 + UPDATE_PATH_SIZE;

struct UpdateFileHeader {
    uint32_t size = 0;
    std::string path; // the sender's path, up to its first NUL
};

std::array<char, UPDATE_HEADER_SIZE> EncodeUpdateFileHeader(uint32_t size, const std::string& path);
// None when the path field holds no NUL.
std::optional<UpdateFileHeader> DecodeUpdateFileHeader(const std::array<char, UPDATE_HEADER_SIZE>& bytes);
// The part of the sender's path behind its last '\' or '/'; empty when the path holds neither or
// the name is empty, "." or "..".
std::string UpdateStoredName(const std::string& path);
