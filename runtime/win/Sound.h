// The sound call the library makes (WINMM PlaySoundA): a RIFF WAVE file of
// PCM samples, read by our own reader and played through the sound system's
// default device on a player thread of its own. A sound that cannot be played
// (no device, a device that refuses the format) is silence: nothing is shown
// or printed, and nothing waits for a device.
#pragma once

#include <cstdint>

#include "win/WavFile.h"

namespace rt {

inline constexpr unsigned SND_SYNC = 0x0;
inline constexpr unsigned SND_ASYNC = 0x1;
inline constexpr unsigned SND_FILENAME = 0x20000;

// With SND_FILENAME, `sound` is a file (a virtual path): with SND_ASYNC it
// starts to play and the call returns at once, else the call returns when it
// has been played. A new sound ends the one playing; a null or empty `sound`
// just ends it. Answers 1 when the file exists (async) or was played (sync),
// 0 otherwise. `module` is not used.
int PlaySoundA(const char* sound, std::intptr_t module, unsigned flags);

// Whether a sound started by PlaySoundA is still being played.
bool SoundPlaying();

}  // namespace rt
