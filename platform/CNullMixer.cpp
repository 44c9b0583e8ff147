/*
 * Each mixer call returns -ENODEV and leaves any out-value untouched.
 */
#include "CNullMixer.h"

#include <cerrno>

int CNullMixer::SetVolumeValue(uint32_t)
{
    return -ENODEV;
}

int CNullMixer::GetVolumeValue(uint32_t&)
{
    return -ENODEV;
}

int CNullMixer::SetMuteValue(uint32_t)
{
    return -ENODEV;
}

int CNullMixer::GetMuteValue(uint32_t&)
{
    return -ENODEV;
}
