/*
 * Converts percent volume and on/off mute to and from a mixer backend's full-scale values. The
 * constructor picks the backend: the factory from SetBackendFactory, else ALSA, else a null mixer.
 * SetMixerBackend keeps the same rule, so m_backend is never empty and the calls below use it
 * unchecked.
 */
#include "CAudioMixer.h"

#include "CAlsaMixer.h"
#include "CNullMixer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int FULL_SCALE = 65535;

std::mutex g_factoryMutex;
CAudioMixer::BackendFactory g_factory;

std::unique_ptr<MixerBackend> OpenSystemMixer()
{
    const char* choice = getenv("KELONET_AUDIO_MIXER");
    std::unique_ptr<MixerBackend> mixer;
    // No variable, or any value other than "none", tries ALSA; a failed open falls back to the
    // null mixer below.
    if (!choice || strcmp(choice, "none") != 0)
        mixer = CAlsaMixer::Open();
    if (!mixer)
        mixer = std::make_unique<CNullMixer>();
    return mixer;
}

}  // namespace

CAudioMixer::CAudioMixer()
{
    BackendFactory factory;
    {
        // The factory is copied under the lock and called after it, so a slow factory does not
        // hold up SetBackendFactory.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    m_backend = factory ? factory() : OpenSystemMixer();
    if (!m_backend)
        m_backend = std::make_unique<CNullMixer>();
}

CAudioMixer::~CAudioMixer() = default;

void CAudioMixer::SetBackendFactory(BackendFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

void CAudioMixer::SetMixerBackend(std::unique_ptr<MixerBackend> backend)
{
    m_backend = backend ? std::move(backend) : std::make_unique<CNullMixer>();
}

// Both directions cut, in whole numbers: 50 % is 32767, and 32768 reads as 50 %.
int CAudioMixer::SetVolume(int percent)
{
    const int clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    return m_backend->SetVolumeValue(uint32_t(clamped * FULL_SCALE / 100));
}

int CAudioMixer::GetVolume()
{
    uint32_t value = 0;
    // A failing read reports 0 %; the clamp below turns a backend value above full scale into 100
    // %.
    if (m_backend->GetVolumeValue(value) != 0)
        value = 0;
    if (value > uint32_t(FULL_SCALE))
        value = FULL_SCALE;
    return int(value * 100 / FULL_SCALE);
}

int CAudioMixer::SetMute(int on)
{
    return m_backend->SetMuteValue(on ? 1 : 0);
}

int CAudioMixer::GetMute()
{
    uint32_t muted = 0;
    if (m_backend->GetMuteValue(muted) != 0)
        return 0;
    return muted ? 1 : 0;
}
