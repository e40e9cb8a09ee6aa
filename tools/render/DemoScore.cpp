#include "DemoScore.h"

#include <algorithm>
#include <array>

namespace emberlode_render
{
namespace
{
constexpr int stringCount = 6;
constexpr int notPlayed = -1;
constexpr double beatSeconds = 0.5; // 120 beats per minute
constexpr double strumSpreadSeconds = 0.012; // the pick crosses one string after another
constexpr float strumVelocityTaper = 0.04f; // later strings of a strum are hit a little softer
constexpr double noteGapSeconds = 0.02; // a note stops just before the next one starts

using Chord = std::array<int, stringCount>; // fret per string, low E first

// Open-position shapes.
constexpr Chord eMajor { 0, 2, 2, 1, 0, 0 };
constexpr Chord aMajor { notPlayed, 0, 2, 2, 2, 0 };
constexpr Chord gMajor { 3, 2, 0, 0, 0, 3 };
constexpr Chord dMajor { notPlayed, notPlayed, 0, 2, 3, 2 };

enum class Stroke
{
    down,
    up
};

void strum (std::vector<ScoreNote>& score, double beat, double beats, const Chord& chord, Stroke stroke, float velocity)
{
    int order = 0;

    for (int step = 0; step < stringCount; ++step)
    {
        const auto string = stroke == Stroke::down ? step : stringCount - 1 - step;

        if (chord[(size_t) string] == notPlayed)
            continue;

        const auto start = beat * beatSeconds + order * strumSpreadSeconds;
        const auto end = (beat + beats) * beatSeconds - noteGapSeconds;
        score.push_back ({ start, end - start, string, chord[(size_t) string], velocity - (float) order * strumVelocityTaper,
                           Articulation::open });
        ++order;
    }
}

void play (std::vector<ScoreNote>& score, double beat, double beats, int string, int fret, float velocity, Articulation articulation)
{
    score.push_back ({ beat * beatSeconds, beats * beatSeconds - noteGapSeconds, string, fret, velocity, articulation });
}
} // namespace

int openStringNote (int string)
{
    constexpr std::array<int, stringCount> standardTuning { 40, 45, 50, 55, 59, 64 }; // E2 A2 D3 G3 B3 E4
    return standardTuning[(size_t) std::clamp (string, 0, stringCount - 1)];
}

std::vector<ScoreNote> demoScore()
{
    std::vector<ScoreNote> score;

    // Bars one and two: chords.
    strum (score, 0.0, 2.0, eMajor, Stroke::down, 0.9f);
    strum (score, 2.0, 1.0, aMajor, Stroke::down, 0.85f);
    strum (score, 3.0, 1.0, aMajor, Stroke::up, 0.7f);
    strum (score, 4.0, 1.0, gMajor, Stroke::down, 0.85f);
    strum (score, 5.0, 1.0, dMajor, Stroke::down, 0.8f);

    // Bar two, second half, into bar three: an E minor pentatonic line in eighth notes.
    constexpr std::array<std::pair<int, int>, 8> line { { { 2, 2 }, { 3, 0 }, { 3, 2 }, { 4, 0 }, { 4, 3 }, { 5, 0 }, { 4, 3 }, { 4, 0 } } };
    constexpr double eighth = 0.5;

    for (size_t index = 0; index < line.size(); ++index)
        play (score, 6.0 + (double) index * eighth, eighth, line[index].first, line[index].second,
              index % 2 == 0 ? 0.8f : 0.7f, Articulation::open);

    // Bar three, second half: palm-muted sixteenths on the low E, accented on the beat.
    constexpr double sixteenth = 0.25;
    constexpr int chugs = 8;

    for (int index = 0; index < chugs; ++index)
        play (score, 10.0 + index * sixteenth, sixteenth, 0, 0, index % 2 == 0 ? 0.95f : 0.75f, Articulation::palmMuted);

    // Bar four: one long note, E4 on the G string, held with vibrato.
    constexpr double heldBeats = 3.8;
    play (score, 12.0, heldBeats, 3, 9, 0.9f, Articulation::sustained);

    std::stable_sort (score.begin(), score.end(), [] (const ScoreNote& a, const ScoreNote& b) { return a.startSeconds < b.startSeconds; });
    return score;
}
} // namespace emberlode_render
