#pragma once
// The machine's master volume and mute, as the audio mixer sees them: the volume is a value from
// 0 to 65535 for all channels alike, the mute switch 1 when muted. Every call answers the mixer's
// result code, 0 for success.

#include <cstdint>

class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    virtual int SetVolumeValue(uint32_t value) = 0;
    virtual int GetVolumeValue(uint32_t& value) = 0;
    virtual int SetMuteValue(uint32_t muted) = 0;
    virtual int GetMuteValue(uint32_t& muted) = 0;
};
