#pragma once

// The phrase the built-in demo plays: strummed chords, a single-note line, a palm-muted figure
// and one sustained note with vibrato, written as notes on the six strings of a guitar.

#include <vector>

namespace emberlode_render
{
/** How a note is played. */
enum class Articulation
{
    open, // let ring until the note's end
    palmMuted, // the picking hand's palm damps the string at the bridge
    sustained // held long, with vibrato
};

/** One note of the score. Strings count from the low E (0) to the high E (5). */
struct ScoreNote
{
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
    int string = 0;
    int fret = 0;
    float velocity = 0.8f;
    Articulation articulation = Articulation::open;
};

/** Length of the phrase in seconds. */
inline constexpr double demoPhraseSeconds = 8.0;

/** MIDI note number of an open string in standard tuning. */
int openStringNote (int string);

/** The demo phrase, sorted by start time. */
std::vector<ScoreNote> demoScore();
} // namespace emberlode_render
