#pragma once

/** The voicing: the unit's model in five steps, stored as 1 to 5, each step
    keeping what the one before did except where a test below says
    otherwise. Code that depends on the voicing asks one of these, so that
    each test says what it means. */
namespace torva::dsp::voicing
{
inline constexpr int first = 1;
inline constexpr int latest = 5;

//==============================================================================
// From voicing 2: the fuller FET and output model

/** The key mask's ratio takes the measured correction of its era. */
constexpr bool correctedRatios (int v) noexcept { return v >= 2; }

/** The FET stage adds a cubic term, clamped where it would fold back, and
    the FET clip is driven at its own operating level. */
constexpr bool cubicFetTerm (int v) noexcept { return v >= 2; }

/** Colour only drives the colour stages at the level compression would
    reach and gives the output its level back (voicing 1 just colours). */
constexpr bool colourTracksLevel (int v) noexcept { return v >= 2; }

/** The output stage adds a cubic term and a limiter. */
constexpr bool outputCubicAndLimiter (int v) noexcept { return v >= 2; }

/** The low cut and the output high-pass sit at lower corners. */
constexpr bool lowerCorners (int v) noexcept { return v >= 2; }

/** Up to voicing 1 the output closes with the era's top low-pass. */
constexpr bool eraTopLowpass (int v) noexcept { return v <= 1; }

/** The FET stage's 60 Hz low-band term: from voicing 2, but with all keys
    pressed only in voicings 2 and 3. */
constexpr bool lowBandTerm (int v, bool allButtons) noexcept { return allButtons ? v == 2 || v == 3 : v >= 2; }

//==============================================================================
// Voicings 2 and 3: the attack in two parts

/** The reduction rises in two halves, a fast one and a slow one. */
constexpr bool twoStageAttack (int v) noexcept { return v == 2 || v == 3; }

//==============================================================================
// From voicing 3: times shaped by their controls

/** The attack's time constant bends with the ATTACK position, and an era's
    slow attack is three times slower. */
constexpr bool shapedAttack (int v) noexcept { return v >= 3; }

/** Fast RELEASE settings (below 200 ms) shorten the fast release further. */
constexpr bool shortenedFastRelease (int v) noexcept { return v >= 3; }

/** Rev F's low cut and output high-pass sit lower still. */
constexpr bool lowerRevFCorners (int v) noexcept { return v >= 3; }

//==============================================================================
// From voicing 4: the measured curves

/** The key masks' ratios follow the measured tables (single keys their own
    rows), and all keys pressed take their own ratio, threshold, release and
    drive. */
constexpr bool measuredRatios (int v) noexcept { return v >= 4; }

/** The attack sits on a log axis from 800 us to 20 us, and all keys pressed
    bound it more tightly. */
constexpr bool logAttackAxis (int v) noexcept { return v >= 4; }

/** The release follows the measured correction table along RELEASE. */
constexpr bool releaseCorrectionTable (int v) noexcept { return v >= 4; }

/** With all keys pressed the reduction holds before it releases, and the
    two attack halves follow the one reduction. */
constexpr bool allButtonsHold (int v) noexcept { return v >= 4; }

/** Linked lanes detect on their own and share the mean of their reductions. */
constexpr bool meanLink (int v) noexcept { return v >= 4; }

/** The cubic terms are smoothed (100 Hz the FET's, 1 kHz the output's). */
constexpr bool smoothedCubic (int v) noexcept { return v >= 4; }

/** The output closes with a one-pole low-pass 2 dB down at 20 kHz. */
constexpr bool airLowpass (int v) noexcept { return v >= 4; }

/** Voicing 4 only: all keys pressed overshoot at fast attacks, release fast
    and drive the FET less; voicing 5 releases slowly and drives harder. */
constexpr bool overshootingAllButtons (int v) noexcept { return v == 4; }

//==============================================================================
// From voicing 5

/** The FET stage's squared term loses its DC. */
constexpr bool dcCorrection (int v) noexcept { return v >= 5; }

/** PUNCH holds its peak and smooths its reduction. */
constexpr bool longPunch (int v) noexcept { return v >= 5; }

/** A high-passed key keeps a floor 6 dB under the unfiltered key. */
constexpr bool keyFloor (int v) noexcept { return v >= 5; }

/** The DRY control's share is scaled by MIX too. */
constexpr bool dryFollowsMix (int v) noexcept { return v >= 5; }
} // namespace torva::dsp::voicing
