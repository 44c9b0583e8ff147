#pragma once
// What the create-stations dialog hands to message 1: how many wall stations, from which CAN
// address on, and the matrix device they connect to.

#include <cstddef>
#include <cstdint>

constexpr size_t VEXO_DEVICE_NAME_SIZE = 4096;

struct VexoCreateRequest {
    uint32_t dwCount = 0;                               // 0..64 once checked
    uint32_t dwStartAddress = 0;                        // 0..250
    char szMatrixDevice[VEXO_DEVICE_NAME_SIZE] = {};    // object name; empty for "New"
};
