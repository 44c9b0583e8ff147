#pragma once
// The machine's audio mixer: master volume in percent and the mute switch of the speakers. The
// document's root object derives from it, so it lives exactly as long as the document.

#include "MixerBackend.h"
#include "basalt_export.h"

#include <functional>
#include <memory>

class BASALT_EXPORT CAudioMixer {
public:
    using BackendFactory = std::function<std::unique_ptr<MixerBackend>()>;

    CAudioMixer();
    virtual ~CAudioMixer();
    CAudioMixer(const CAudioMixer&) = delete;
    CAudioMixer& operator=(const CAudioMixer&) = delete;

    // Percent 0..100 (clamped); the setters answer the mixer's result code, 0 for success.
    int SetVolume(int percent);
    int GetVolume();
    int SetMute(int on);
    int GetMute();

    // Replaces the mixer this object talks to (tests; machines without sound).
    void SetMixerBackend(std::unique_ptr<MixerBackend> backend);
    // What new mixers open; an empty factory restores the system's mixer (ALSA, or a mixer
    // that does nothing where there is no card or KELONET_AUDIO_MIXER=none).
    static void SetBackendFactory(BackendFactory factory);

private:
    std::unique_ptr<MixerBackend> m_backend;
};
