#pragma once
// The door's bound of browser panels, in all and from one address. A place is taken when a panel
// socket is admitted and kept until the last holder of it goes (the socket's session, or the
// upgrade that never opened). Door's thread.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class WebPanelPlaces {
public:
    WebPanelPlaces(size_t all, size_t perAddress);

    // A place for a panel from `address`; null when either bound is met.
    std::shared_ptr<void> Take(const std::string& address);
    size_t Taken() const { return m_counts->all; }

private:
    struct Counts {
        size_t all = 0;
        std::map<std::string, size_t> byAddress;
    };

    const size_t m_most;
    const size_t m_mostPerAddress;
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};
