#pragma once

#include "dsp/FetUnit.h"

namespace torva::test
{
/** A unit configured with the given settings and prepared at a rate, in the
    order the engine uses. */
inline dsp::FetUnit makeUnit (const dsp::FetUnit::Settings& s, double sampleRate, bool oversampled = false)
{
    dsp::FetUnit u;
    u.setSettings (s);
    u.prepare (sampleRate);
    if (oversampled != u.oversampled)
    {
        u.oversampled = oversampled;
        u.packLanes();
    }
    return u;
}

inline dsp::FetUnit::Settings settingsWith (int era, int mask, int voicing)
{
    dsp::FetUnit::Settings s;
    s.era = era;
    s.ratioMask = mask;
    s.voicing = voicing;
    return s;
}
} // namespace torva::test
