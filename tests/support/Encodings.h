#pragma once

#include "amp_dsp/Encoding.h"

#include <string>

namespace emberlode_test
{
/** Both encodings, for suites that run in each. */
constexpr amp_dsp::Encoding allEncodings[] { amp_dsp::Encoding::baseline, amp_dsp::Encoding::avx2Fma };

/** A test-name part for an encoding. */
inline std::string nameOf (amp_dsp::Encoding encoding) { return encoding == amp_dsp::Encoding::baseline ? "Baseline" : "Avx2Fma"; }

/** Selects an encoding on anything with setEncoding and getEncoding; false on a processor that
    cannot run it, where the test is skipped. */
template <typename Subject>
bool useEncoding (Subject& subject, amp_dsp::Encoding wanted)
{
    subject.setEncoding (wanted);
    return subject.getEncoding() == wanted;
}
} // namespace emberlode_test
