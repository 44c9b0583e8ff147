#pragma once
// The data connections and passive listeners of every FTP session, with the refusals of the
// passive ports.

#include "CConnectionRegistry.h"
#include "CRefusalTrace.h"

class CFtpConnectionRegistry : public CConnectionRegistry {
public:
    // The passive ports' refusals of hosts other than their client's, traced once a minute per host.
    CRefusalTrace& PassiveRefusals() { return m_passiveRefusals; }

private:
    CRefusalTrace m_passiveRefusals;
};
