#pragma once
// The mixer of a machine without a sound card: every call fails and changes nothing.

#include "MixerBackend.h"
#include "basalt_export.h"

class BASALT_EXPORT CNullMixer : public MixerBackend {
public:
    int SetVolumeValue(uint32_t value) override;
    int GetVolumeValue(uint32_t& value) override;
    int SetMuteValue(uint32_t muted) override;
    int GetMuteValue(uint32_t& muted) override;
};
