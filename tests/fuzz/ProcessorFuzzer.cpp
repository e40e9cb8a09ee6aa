// The processor under random automation, as a careless host might drive it: parameter values in
// and out of range (NaN included), blocks of 0 to 8192 samples against a prepared maximum that is
// smaller or larger, preparation at rates from 22050 to 384000 Hz, layout, oversampling and
// channel switches mid-stream, cabinet bypass and impulse-response changes. The output is always
// finite and bounded, and processBlock never allocates.
#include "FuzzSupport.h"

#include "plugin/TarnelAmpProcessor.h"
#include "support/RealtimeGuard.h"

#include <limits>

namespace
{
using emberlode_fuzz::InputReader;

constexpr int maximumBlock = 8192;
constexpr int typicalBlock = 512;
constexpr int stepsPerInput = 24;
constexpr double lowestRate = 22050.0, highestRate = 384000.0;
constexpr float outputBound = 256.0f; // far above anything the chain can reach at +24 dB in and out

struct Session
{
    Session()
    {
        emberlode_fuzz::initialiseRuntime();
        processor = std::make_unique<TarnelAmpProcessor>();
        writeImpulseResponse();
    }

    void writeImpulseResponse()
    {
        juce::AudioBuffer<float> impulse (1, 64);
        impulse.clear();
        impulse.setSample (0, 17, 0.8f);
        impulseFile.getFile().deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (impulseFile.getFile()), 44100.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    }

    std::unique_ptr<TarnelAmpProcessor> processor;
    juce::TemporaryFile impulseFile { ".wav" };
    juce::AudioBuffer<float> buffer { 2, maximumBlock };
    bool prepared = false;
};

float hostileValue (InputReader& input)
{
    switch (input.byte() % 6)
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return input.byte() % 2 == 0 ? -1.0f : 2.0f;
        case 2: return std::numeric_limits<float>::infinity();
        case 3: return input.floatBits();
        default: return (float) input.byte() / 255.0f;
    }
}

void setParameter (Session& session, InputReader& input)
{
    const auto& parameters = session.processor->getParameters();
    auto* parameter = parameters[(int) (input.byte() % (unsigned) parameters.size())];
    parameter->setValueNotifyingHost (hostileValue (input));
}

void prepare (Session& session, InputReader& input)
{
    const auto rate = lowestRate + (double) (input.word() % (std::uint32_t) (highestRate - lowestRate + 1.0));
    const auto block = 1 + (int) (input.word() % maximumBlock);
    session.processor->releaseResources();
    session.processor->prepareToPlay (rate, block);
    session.prepared = true;
}

void switchLayout (Session& session, InputReader& input)
{
    const auto inputs = 1 + input.byte() % 2, outputs = 1 + input.byte() % 2;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet ((int) inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet ((int) outputs));
    session.processor->releaseResources();
    session.processor->setBusesLayout (layout);
    prepare (session, input);
}

void changeImpulseResponse (Session& session, InputReader& input)
{
    const auto slot = input.byte() % 2 == 0 ? amp_dsp::DualIRLoader::Slot::A : amp_dsp::DualIRLoader::Slot::B;

    if (input.byte() % 2 == 0)
        session.processor->chain.cabinet.requestFileIR (slot, session.impulseFile.getFile());
    else
        session.processor->chain.cabinet.requestStockIR (slot, (int) input.byte() - 128);
}

void processBlock (Session& session, InputReader& input)
{
    if (! session.prepared)
        return;

    // Mostly host-sized blocks, now and then one of up to the largest; each costs up to eight
    // times its length in the engine, so long ones are kept rare to keep the fuzzer fast.
    const auto wantsLong = input.byte() % 8 == 0;
    const auto numSamples = (int) (input.word() % (wantsLong ? maximumBlock + 1 : typicalBlock + 1));
    const auto kind = input.byte() % 4;
    const auto channels = juce::jmax (session.processor->getTotalNumInputChannels(), session.processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (session.buffer.getArrayOfWritePointers(), channels, numSamples);
    juce::Random random ((juce::int64) input.word());

    // Silence, a full-scale square wave, noise with a NaN every 97 samples, or noise.
    const auto sampleAt = [kind, &random] (int i) {
        if (kind == 0)
            return 0.0f;

        if (kind == 1)
            return i / 37 % 2 == 0 ? 1.0f : -1.0f;

        if (kind == 2 && i % 97 == 0)
            return std::numeric_limits<float>::quiet_NaN();

        return 2.0f * random.nextFloat() - 1.0f;
    };

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (channel, i, sampleAt (i));

    juce::MidiBuffer midi;
    {
        const emberlode_test::RealtimeGuard guard;
        session.processor->processBlock (block, midi);

        if (guard.allocations() != 0)
            emberlode_fuzz::fail ("processBlock allocated: " + guard.violations());
    }

    for (int channel = 0; channel < session.processor->getTotalNumOutputChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (const auto y = block.getSample (channel, i); ! std::isfinite (y) || std::abs (y) > outputBound)
                emberlode_fuzz::fail ("output sample " + std::to_string (y));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Session session;
    InputReader input (data, size);
    prepare (session, input);

    for (int step = 0; step < stepsPerInput && ! input.exhausted(); ++step)
    {
        switch (input.byte() % 6)
        {
            case 0: setParameter (session, input); break;
            case 1: prepare (session, input); break;
            case 2: switchLayout (session, input); break;
            case 3: changeImpulseResponse (session, input); break;
            default: processBlock (session, input); break;
        }
    }

    // Deliver the latency updates the parameter changes posted, as a host's message thread would.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
