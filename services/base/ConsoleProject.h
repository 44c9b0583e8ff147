#pragma once
// What the console asks of the open project beside its object tree. The document implements it
// where the console starts; the console's lines call it on the user-interface thread.

#include <cstdint>

class ConsoleProject {
public:
    // The numbers of the project's layers as a bit set: bit n = layer number n.
    virtual uint32_t LayerNumbers() const = 0;

protected:
    ~ConsoleProject() = default;
};
