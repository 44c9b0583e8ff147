#pragma once
// One user of a project: password, accessible layers and the administrator mark.

#include <cstdint>
#include <string>

struct USERENTRY {
    static constexpr size_t PASSWORD_LIMIT = 63;
    static constexpr uint64_t ALL_LAYERS = (uint64_t(1) << 40) - 1;

    std::string password;       // compared exactly; at most PASSWORD_LIMIT characters
    uint64_t layers = 0;        // bit k = the layer with internal number k (bits 0..31 used)
    int32_t notAdministrator = 1;  // 0 = an administrator
    // Set by the user table, new whenever the password changes (kept across a project load where
    // the password stays): the console's sessions hold it in place of the password.
    uint64_t credentialStamp = 0;

    bool HasLayer(int number) const { return number >= 0 && number < 40 && ((layers >> number) & 1) != 0; }
};
