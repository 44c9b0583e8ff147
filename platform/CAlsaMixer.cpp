/*
 * Opens the default card's mixer, finds its Master simple element and keeps both handles for the
 * object's life; the destructor closes the mixer. The volume methods scale through Scale between
 * 0..65535 and the element's own range. The getters first handle pending events, so they see
 * changes made by other programs. The volume and mute methods return -EINVAL when the element
 * lacks the control, or else a negative ALSA code on failure.
 */
#include "CAlsaMixer.h"

#include "PlatformTrace.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>

namespace {

constexpr long FULL_SCALE = 65535;

// ALSA writes its complaints to stderr; here they go to the trace.
void TraceAlsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates a longer message to the 511 characters the buffer holds.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    PlatformTrace("ALSA %s: %s (%d)\n", function ? function : "", text, error);
}

long Scale(long value, long fromRange, long toRange)
{
    // Rounds to the nearest step. An empty source range gives 0, so an element whose min equals
    // its max reads as volume 0.
    return fromRange <= 0 ? 0 : (value * toRange + fromRange / 2) / fromRange;
}

}  // namespace

std::unique_ptr<MixerBackend> CAlsaMixer::Open()
{
    int card = -1;
    // snd_card_next starting from -1 yields the first card; -1 after the call means the machine
    // has none.
    if (snd_card_next(&card) < 0 || card < 0)
        return nullptr;
    static std::once_flag quiet;
    // The error handler is process-wide, so it is installed once, and only when a card exists.
    std::call_once(quiet, [] { snd_lib_error_set_handler(TraceAlsaError); });
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(mixer, "default") < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        PlatformTrace("audio mixer: the default card has no mixer\n");
        snd_mixer_close(mixer);
        return nullptr;
    }
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_elem_t* master = snd_mixer_find_selem(mixer, id);
    if (!master) {
        PlatformTrace("audio mixer: the default card has no Master control\n");
        snd_mixer_close(mixer);
        return nullptr;
    }
    return std::unique_ptr<MixerBackend>(new CAlsaMixer(mixer, master));
}

CAlsaMixer::CAlsaMixer(snd_mixer_t* mixer, snd_mixer_elem_t* master) : m_mixer(mixer), m_master(master) {}

CAlsaMixer::~CAlsaMixer()
{
    snd_mixer_close(m_mixer);
}

// Takes in changes that other programs made meanwhile.
void CAlsaMixer::Refresh()
{
    snd_mixer_handle_events(m_mixer);
}

int CAlsaMixer::SetVolumeValue(uint32_t value)
{
    if (!snd_mixer_selem_has_playback_volume(m_master))
        return -EINVAL;
    long min = 0, max = 0;
    int result = snd_mixer_selem_get_playback_volume_range(m_master, &min, &max);
    if (result < 0)
        return result;
    // Values above 65535 are clamped. With range 0..100, value 32768 gives (3276800+32767)/65535 =
    // 50.
    const long level = min + Scale(long(value > FULL_SCALE ? FULL_SCALE : value), FULL_SCALE, max - min);
    return snd_mixer_selem_set_playback_volume_all(m_master, level);
}

int CAlsaMixer::GetVolumeValue(uint32_t& value)
{
    Refresh();
    if (!snd_mixer_selem_has_playback_volume(m_master))
        return -EINVAL;
    long min = 0, max = 0, level = 0;
    int result = snd_mixer_selem_get_playback_volume_range(m_master, &min, &max);
    if (result >= 0)
        result = snd_mixer_selem_get_playback_volume(m_master, SND_MIXER_SCHN_FRONT_LEFT, &level);
    if (result < 0)
        return result;
    // Only the front-left channel is read, while the setter writes all channels. Reading 50 of
    // 0..100 gives (3276750+50)/100 = 32768.
    value = uint32_t(Scale(level - min, max - min, FULL_SCALE));
    return 0;
}

int CAlsaMixer::SetMuteValue(uint32_t muted)
{
    if (!snd_mixer_selem_has_playback_switch(m_master))
        return -EINVAL;
    // The switch is on while sound plays, so muting turns it off.
    return snd_mixer_selem_set_playback_switch_all(m_master, muted ? 0 : 1);
}

int CAlsaMixer::GetMuteValue(uint32_t& muted)
{
    Refresh();
    if (!snd_mixer_selem_has_playback_switch(m_master))
        return -EINVAL;
    int on = 1;
    const int result = snd_mixer_selem_get_playback_switch(m_master, SND_MIXER_SCHN_FRONT_LEFT, &on);
    if (result < 0)
        return result;
    muted = on ? 0 : 1;
    return 0;
}
