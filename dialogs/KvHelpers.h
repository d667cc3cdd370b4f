// Three small helpers: a timed message in the middle of the screen, a sound
// file played without waiting, and a top-down position turned bottom-up.
#pragma once

#include <string>

#include "gui/XbpWindow.h"

namespace kv {

// Shows cMessage in a red-framed white box of 200 by 100 in the middle of the
// desktop for nSeconds (fractions allowed), blocking the calling thread
// meanwhile, then removes it. Answers true.
bool KvShowMsg(const std::string& cMessage, double nSeconds);

// Starts playing a WAVE file (absolute or below the current folder) and
// returns at once. A missing file or no sound device is silence. Answers true.
bool KvPlayWav(const std::string& cWavfile);

// {x, y} with y counted down from oDa's top edge, counted up from its bottom edge.
rt::Point KvCalc(const rt::PartRef& oDa, rt::Point aPos);

}  // namespace kv
