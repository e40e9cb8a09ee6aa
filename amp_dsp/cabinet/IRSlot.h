#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace amp_dsp
{
/** One cabinet slot: the heard and the standby convolver, the hand-off word through which the
    loader's worker passes a new response to the audio thread, and the switch between the two.

    A new response starts from cleared history, so before it is heard the standby convolver is fed
    the live input for the response's length: its output is then exactly the steady convolution of
    that input. In the fade that follows the two gains add up to 1, so the level never rises above
    the louder of the two responses (equal-power gains swell by up to 3 dB for two similar ones),
    and they move along a raised cosine, whose flat ends spread nothing into the top octaves.

    The worker may touch the standby convolver only after tryClaimStandby() has returned true, and
    only until it publishes with installInStandby(). The audio thread calls process(); prepare,
    reset and dropIncomingResponse are called while no block runs and the worker cannot install. */
class IRSlot
{
public:
    /** Values of the hand-off word. */
    enum HandoffState : int
    {
        Idle = 0, // nothing waits; the worker may claim the standby convolver
        Ready = 1, // a new response waits in the standby convolver
        Crossfading = 2, // the audio thread fades from the heard to the standby convolver
        Priming = 3 // the audio thread feeds the standby convolver, still unheard, the live input
    };

    /** Head size of the non-uniformly partitioned convolvers, which run with no latency at any head
        size. A built-in cabinet (2048 samples) fits the head, which the convolver then runs in
        partitions of the host's block: at blocks of 512 that costs half what a head of 256 does,
        whose tail in partitions of 256 doubles the transforms, and no more at blocks of 64. A long
        response's tail runs in partitions of 2048: a fifth of the cost of 256's at blocks of 64,
        for a tail step as slow, eight times as rare. */
    static constexpr int convolutionHeadSize = 2048;

    /** Builds both convolvers; until a response is switched in, the slot passes its input through. */
    IRSlot();

    /** Sizes the buffers and prepares both convolvers for the format (they keep their responses);
        a crossfade in progress restarts from its beginning. Priming goes on where it was: both
        convolvers have lost their history together, so neither is ahead of the other. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the history of both convolvers and the buffers; responses and hand-off stay. */
    void reset();

    /** Forgets a response that waits, primes or is fading in, and has the next one replace the
        heard response without a fade once primed: after a rate change the heard one keeps playing
        until then. */
    void dropIncomingResponse();

    /** Worker side: true when the standby convolver is free for a new response, withdrawing one
        that waits unheard; false while the audio thread still primes or fades with it. */
    bool tryClaimStandby();

    /** Worker side, after a successful claim: loads the response (already at spec's rate) into the
        standby convolver with cleared history, records its source rate and length and publishes it. */
    void installInStandby (juce::AudioBuffer<float>&& response, const juce::dsp::ProcessSpec& spec, int responseSourceRate);

    /** True while a newly installed response waits for the audio thread's next block to take it. */
    bool isResponseWaiting() const;

    /** True while the audio thread primes or fades in a new response: the standby convolver
        cannot be claimed until enough audio has been processed. */
    bool isSwapping() const;

    /** Worker side: true when the slot plays a response or has one waiting for the next block. */
    bool holdsResponse() const;

    /** Source rate, rounded, of the response the slot plays or is about to play (48000 before any). */
    int getSourceRate() const;

    /** Rate, rounded, that the response the slot plays or is about to play was converted to and is
        convolved at (0 before any). */
    int getPlaybackRate() const;

    /** Audio thread: takes a waiting response, then convolves the dry chunk into the wet buffer
        (or copies it there while the slot has no response). The slot's first response is heard at
        once; any later one once the standby has been primed, then faded in over fadeLength samples,
        or switched to without a fade after dropIncomingResponse. */
    void process (const juce::dsp::AudioBlock<const float>& dry);

    /** The wet signal of the last process call, with that call's channel and sample counts. */
    juce::dsp::AudioBlock<const float> getWet (size_t numChannels, size_t numSamples) const;

private:
    void takeWaitingResponse();
    void switchToStandby (const juce::dsp::AudioBlock<const float>& dry, const juce::dsp::AudioBlock<float>& wet);
    juce::dsp::Convolution& standby();

    std::array<juce::dsp::Convolution, 2> convolvers;
    int activeIndex = 0;
    std::atomic<int> handoff { Idle };
    std::atomic<int> sourceRate;
    std::atomic<int> playbackRate { 0 };
    std::atomic<bool> hasResponse { false }; // written by the audio thread only
    std::atomic<bool> swapWithoutFade { true };
    int incomingHistory = 0; // input samples the waiting response needs heard; written before Ready
    int primingRemaining = 0; // audio thread: input samples the standby still needs before it is heard
    bool fadeIncoming = true; // audio thread: false switches without a fade once primed
    int fadePosition = 0;
    int fadeLength;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> fadeBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRSlot)
};
} // namespace amp_dsp
