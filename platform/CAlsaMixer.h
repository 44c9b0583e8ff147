#pragma once
// The master volume and switch of the default sound card through ALSA's simple mixer. Volumes
// are scaled between 0..65535 and the element's own range; the mute state is the inverse of
// the playback switch.

#include "MixerBackend.h"
#include "basalt_export.h"

#include <memory>

struct _snd_mixer;
struct _snd_mixer_elem;

class BASALT_EXPORT CAlsaMixer : public MixerBackend {
public:
    // The mixer of the default card, or null when the machine has no card or no "Master".
    static std::unique_ptr<MixerBackend> Open();
    ~CAlsaMixer() override;
    CAlsaMixer(const CAlsaMixer&) = delete;
    CAlsaMixer& operator=(const CAlsaMixer&) = delete;

    int SetVolumeValue(uint32_t value) override;
    int GetVolumeValue(uint32_t& value) override;
    int SetMuteValue(uint32_t muted) override;
    int GetMuteValue(uint32_t& muted) override;

private:
    CAlsaMixer(_snd_mixer* mixer, _snd_mixer_elem* master);
    void Refresh();

    _snd_mixer* m_mixer;
    _snd_mixer_elem* m_master;
};
