#pragma once

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace emberlode_test
{
/** Counts, with the real-time guard, what one plug-in instance does inside its own
    IAudioProcessor::process and nothing of what the host does around the call (the framework's
    host takes locks of its own there). A host reaches process() only through the instance's
    IAudioProcessor table of virtual functions: while alive, this points the instance at a copy of
    that table whose process entry runs the bundle's function inside a guard. One at a time. */
class CountedProcessCalls
{
public:
    explicit CountedProcessCalls (void* vst3Component)
    {
        auto* component = static_cast<Steinberg::Vst::IComponent*> (vst3Component);
        void* processorInterface = nullptr;
        EXPECT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, &processorInterface), Steinberg::kResultOk);
        processor = static_cast<Steinberg::Vst::IAudioProcessor*> (processorInterface);

        // The table's entries, with the two words before them (offset to the object's start and
        // its type information) that dynamic_cast reads.
        originalTable = *reinterpret_cast<void***> (processor);
        table.assign (originalTable - tableHeaderSize, originalTable + entryOf (&Steinberg::Vst::IAudioProcessor::getTailSamples) + 1);
        std::memcpy (&bundleProcess, &originalTable[processEntry()], sizeof (bundleProcess));
        const auto counted = &countedProcess;
        std::memcpy (&table[tableHeaderSize + processEntry()], &counted, sizeof (counted));

        active = this;
        *reinterpret_cast<void***> (processor) = table.data() + tableHeaderSize;
    }

    ~CountedProcessCalls()
    {
        *reinterpret_cast<void***> (processor) = originalTable;
        active = nullptr;
        processor->release();
    }

    CountedProcessCalls (const CountedProcessCalls&) = delete;
    CountedProcessCalls& operator= (const CountedProcessCalls&) = delete;

    /** What the guard counted in the last call of process(). */
    RealtimeCounts lastCall() const { return lastCounts; }

    /** How many times the host called process(). */
    long calls() const { return callCount; }

private:
    using ProcessFunction = Steinberg::tresult (*) (Steinberg::Vst::IAudioProcessor*, Steinberg::Vst::ProcessData&);

    static constexpr std::size_t tableHeaderSize = 2;

    /** Index of a virtual function in its table: the Itanium C++ ABI holds a pointer to a virtual
        member function as one plus the entry's offset in bytes. */
    template <typename Member>
    static std::size_t entryOf (Member member)
    {
        std::uintptr_t representation = 0;
        std::memcpy (&representation, &member, sizeof (representation));
        return (representation - 1) / sizeof (void*);
    }

    static std::size_t processEntry() { return entryOf (&Steinberg::Vst::IAudioProcessor::process); }

    // The member function's object pointer is its first argument.
    static Steinberg::tresult countedProcess (Steinberg::Vst::IAudioProcessor* self, Steinberg::Vst::ProcessData& data)
    {
        const RealtimeGuard guard;
        const auto result = active->bundleProcess (self, data);
        active->lastCounts = guard.counts();
        ++active->callCount;
        return result;
    }

    inline static CountedProcessCalls* active = nullptr;

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    void** originalTable = nullptr;
    std::vector<void*> table; // up to IAudioProcessor's last function, getTailSamples
    ProcessFunction bundleProcess = nullptr;
    RealtimeCounts lastCounts;
    long callCount = 0;
};
} // namespace emberlode_test
