#include "amp_dsp/wdf/WdfPassiveToneStack.h"

#include "amp_dsp/DecadeLaw.h"
#include "amp_dsp/EngineRate.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace amp_dsp::wdf
{
namespace
{
constexpr double constructionMakeupGain = 2.8;
constexpr double minimumSourceResistance = 100.0;
constexpr double minimumCapacitance = 1e-12;
constexpr double minimumNetworkResistance = 100.0; // every pot leg carries this in series too
constexpr double minimumLoadResistance = 1000.0;
constexpr double minimumPortResistance = 1e-9;
constexpr double singularPivot = 1e-30;
constexpr double bassLawDecades = 1.45;

// Nodes of the network, ground excluded.
enum Node : std::size_t
{
    input,
    trebleTop,
    slopeJunction,
    bassTop,
    midTop,
    output,
    nodeCount
};

constexpr std::size_t portCount = 4;
constexpr std::size_t columnCount = nodeCount + portCount;

using Augmented = std::array<std::array<double, columnCount>, nodeCount>;

void stampConductance (Augmented& m, std::size_t from, std::size_t to, double g)
{
    m[from][from] += g;
    m[to][to] += g;
    m[from][to] -= g;
    m[to][from] -= g;
}

/** One step of the elimination: column c's pivot row is scaled to 1 at the pivot and subtracted
    from every other row with a nonzero entry there. A pivot below 1e-30 leaves the column as it
    is. Columns before c are already zero in row c, so each row is taken from c on; c is a
    constant, so the compiler lays the rows out in full. */
template <std::size_t c>
void eliminateColumn (Augmented& m)
{
    const auto pivot = m[c][c];

    if (std::abs (pivot) < singularPivot)
        return;

    // One division per pivot: a control ramp rebuilds the matrix every sample.
    const auto inversePivot = 1 / pivot;

    for (auto k = c; k < columnCount; ++k)
        m[c][k] *= inversePivot;

    for (std::size_t r = 0; r < nodeCount; ++r)
    {
        const auto factor = m[r][c];

        if (r == c || factor == 0)
            continue;

        for (auto k = c; k < columnCount; ++k)
            m[r][k] -= factor * m[c][k];
    }
}

/** Gauss-Jordan elimination on the diagonal, column after column; leaves A^-1 B in the right-hand
    columns. A nodal matrix is symmetric with a diagonal at least as large as the rest of its
    column, and elimination keeps it so: partial pivoting would never exchange a row, so none is
    searched for. */
template <std::size_t... c>
void eliminate (Augmented& m, std::index_sequence<c...>)
{
    (eliminateColumn<c> (m), ...);
}

// Port k is a source a_k behind R_k from its first node to its second (nodeCount: ground).
constexpr std::array<std::pair<std::size_t, std::size_t>, portCount> portNodes {
    { { input, nodeCount }, { input, trebleTop }, { slopeJunction, bassTop }, { slopeJunction, midTop } }
};

/** Nodal matrix A with the ports entering as their conductances g, then the injection matrix B, for
    the network resistances (slope, treble upper, treble lower, bass, mid, load). */
Augmented nodalSystem (const std::array<double, portCount>& g, const std::array<double, 6>& network)
{
    const auto& [slope, trebleUpper, trebleLower, bass, mid, load] = network;
    Augmented m {};
    m[input][input] += g[0];
    stampConductance (m, input, trebleTop, g[1]);
    stampConductance (m, slopeJunction, bassTop, g[2]);
    stampConductance (m, slopeJunction, midTop, g[3]);
    stampConductance (m, input, slopeJunction, 1 / slope);
    stampConductance (m, trebleTop, output, 1 / trebleUpper);
    stampConductance (m, output, bassTop, 1 / trebleLower);
    stampConductance (m, bassTop, midTop, 1 / bass);
    m[midTop][midTop] += 1 / mid;
    m[output][output] += 1 / load;

    for (std::size_t k = 0; k < portCount; ++k)
    {
        m[portNodes[k].first][nodeCount + k] = g[k];

        if (portNodes[k].second != nodeCount)
            m[portNodes[k].second][nodeCount + k] = -g[k];
    }

    return m;
}

/** S = 2 P X - I from the solved system: P X is the port voltage per incoming wave. */
template <typename Matrix>
Matrix scatteringOf (const Augmented& solved)
{
    const auto portVoltage = [&solved] (std::size_t port, std::size_t k) {
        const auto& [first, second] = portNodes[port];
        const auto high = solved[first][nodeCount + k];
        return second == nodeCount ? high : high - solved[second][nodeCount + k];
    };

    Matrix scattering {};

    for (std::size_t i = 0; i < portCount; ++i)
        for (std::size_t k = 0; k < portCount; ++k)
            scattering[i][k] = 2 * portVoltage (i, k) - (i == k ? 1 : 0);

    return scattering;
}
} // namespace

template <typename T>
WdfPassiveToneStackT<T>::WdfPassiveToneStackT()
    : rate (fallbackRate),
      source (std::max (params.sourceResistance, minimumSourceResistance)),
      trebleCapacitor (std::max (params.trebleCap, minimumCapacitance), fallbackRate),
      bassCapacitor (std::max (params.bassCap, minimumCapacitance), fallbackRate),
      midCapacitor (std::max (params.midCap, minimumCapacitance), fallbackRate)
{
    params.makeupGain = constructionMakeupGain;
}

template <typename T>
void WdfPassiveToneStackT<T>::setParams (const ToneStackParams& newParams)
{
    params = newParams;
    source.setResistanceValue (std::max (params.sourceResistance, minimumSourceResistance));
    trebleCapacitor.setCapacitanceValue (std::max (params.trebleCap, minimumCapacitance));
    bassCapacitor.setCapacitanceValue (std::max (params.bassCap, minimumCapacitance));
    midCapacitor.setCapacitanceValue (std::max (params.midCap, minimumCapacitance));
    needsUpdate = true;
}

template <typename T>
void WdfPassiveToneStackT<T>::prepare (double sampleRate)
{
    rate = trustedRate (sampleRate);
    trebleCapacitor.prepare (rate);
    bassCapacitor.prepare (rate);
    midCapacitor.prepare (rate);
    reset();
    needsUpdate = true;
    recomputeScattering();
    reset();
}

template <typename T>
void WdfPassiveToneStackT<T>::reset()
{
    trebleCapacitor.reset();
    bassCapacitor.reset();
    midCapacitor.reset();
    source.setVoltage (0);
}

template <typename T>
double WdfPassiveToneStackT<T>::bassLaw (double position, bool logTaper)
{
    if (! logTaper)
        return position;

    return decadeLaw (std::clamp (position, 0.0, 1.0), bassLawDecades);
}

template <typename T>
void WdfPassiveToneStackT<T>::recomputeScattering()
{
    needsUpdate = false;
    ++rebuildCount;
    networkResistances = legResistances();
    auto m = nodalSystem (portConductances(), networkResistances);
    eliminate (m, std::make_index_sequence<nodeCount>());
    root.setSMatrixData (scatteringOf<typename Root::Matrix> (m));

    for (std::size_t k = 0; k < portCount; ++k)
        outputCoefficients[k] = m[output][nodeCount + k];
}

template <typename T>
std::array<double, 4> WdfPassiveToneStackT<T>::portConductances() const
{
    // Every lane has the same element values: the matrix is solved once, from lane 0.
    const auto conductance = [] (T resistance) {
        return 1 / std::max (wdft::lanes::lane (resistance, 0), minimumPortResistance);
    };
    return {
        conductance (root.template getPortResistance<0>()),
        conductance (root.template getPortResistance<1>()),
        conductance (root.template getPortResistance<2>()),
        conductance (root.template getPortResistance<3>()),
    };
}

template <typename T>
std::array<double, 6> WdfPassiveToneStackT<T>::legResistances() const
{
    const auto leg = [] (double r) { return std::max (r, minimumNetworkResistance); };
    const auto slope = leg (params.slopeResistance);
    const auto trebleUpper = leg ((1 - treblePosition) * params.treblePot + minimumNetworkResistance);
    const auto trebleLower = leg (treblePosition * params.treblePot + minimumNetworkResistance);
    const auto bass = leg (bassLaw (bassPosition, params.bassLogTaper) * params.bassPot + minimumNetworkResistance);
    const auto mid = params.midFixed ? leg (params.midResistance)
                                     : leg (params.midResistance * midPosition + minimumNetworkResistance);
    const auto load = std::max (params.loadResistance, minimumLoadResistance);
    return { slope, trebleUpper, trebleLower, bass, mid, load };
}

template class WdfPassiveToneStackT<double>;
template class WdfPassiveToneStackT<wdft::Double2>;
} // namespace amp_dsp::wdf
