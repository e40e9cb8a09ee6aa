#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace wdft
{
/** Root R-type adaptor over N port elements. The program supplies the N x N scattering matrix S,
    b_i = sum_k S_ik a_k, where a_k are the waves the ports reflect and b_i the waves sent back.
    A change of a port's resistance is handed to ImpedanceCalc::calcImpedance (root), which may
    recompute S. */
template <typename T, typename ImpedanceCalc, typename... PortTypes>
class RootRtypeAdaptor final
{
public:
    /** Number of ports. */
    static constexpr std::size_t numPorts = sizeof...(PortTypes);

    /** Square matrix over the ports. */
    using Matrix = std::array<std::array<T, numPorts>, numPorts>;

    /** Wave per port. */
    using Waves = std::array<T, numPorts>;

    /** Connects the port elements in the order of the matrix rows; they must outlive the root. */
    explicit RootRtypeAdaptor (PortTypes&... portElements) : ports (portElements...)
    {
        (portElements.connectParent (*this), ...);
    }

    RootRtypeAdaptor (const RootRtypeAdaptor&) = delete;
    RootRtypeAdaptor& operator= (const RootRtypeAdaptor&) = delete;

    /** Called by a port whose resistance changed. */
    void childResistanceChanged() { ImpedanceCalc::calcImpedance (*this); }

    /** Port resistance of port k. */
    template <std::size_t k>
    T getPortResistance() const { return std::get<k> (ports).getPortResistance(); }

    /** Sets the scattering matrix. */
    void setSMatrixData (const Matrix& matrix) { scattering = matrix; }

    /** The scattering matrix in use. */
    const Matrix& getSMatrix() const { return scattering; }

    /** The waves the ports reflected in the last sample (the a_k). */
    const Waves& getPortWaves() const { return fromPorts; }

    /** One sample: gather the ports' reflections, scatter, send the results back. */
    void process()
    {
        gather (std::index_sequence_for<PortTypes...> {});

        for (std::size_t i = 0; i < numPorts; ++i)
        {
            T sum = 0;

            for (std::size_t k = 0; k < numPorts; ++k)
                sum += scattering[i][k] * fromPorts[k];

            toPorts[i] = sum;
        }

        scatter (std::index_sequence_for<PortTypes...> {});
    }

private:
    template <std::size_t... k>
    void gather (std::index_sequence<k...>)
    {
        ((fromPorts[k] = std::get<k> (ports).reflected()), ...);
    }

    template <std::size_t... k>
    void scatter (std::index_sequence<k...>)
    {
        (std::get<k> (ports).incident (toPorts[k]), ...);
    }

    std::tuple<PortTypes&...> ports;
    Matrix scattering {};
    Waves fromPorts {};
    Waves toPorts {};
};
} // namespace wdft
