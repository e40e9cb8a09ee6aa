#pragma once

#include "wdft/Omega.h"

#include <cmath>

namespace wdft
{
/** Root that holds its port at a set voltage: b = 2 V - a. */
template <typename T, typename Next>
class IdealVoltageSourceT final
{
public:
    /** Becomes the root of the given tree. */
    explicit IdealVoltageSourceT (Next& tree) : next (tree) { next.connectParent (*this); }

    IdealVoltageSourceT (const IdealVoltageSourceT&) = delete;
    IdealVoltageSourceT& operator= (const IdealVoltageSourceT&) = delete;

    /** The reflection does not depend on the port resistance. */
    void childResistanceChanged() {}

    /** Sets the voltage held at the port. */
    void setVoltage (T newVoltage) { sourceVoltage = newVoltage; }

    /** One sample of the tree: waves up, the source's reflection, waves down. */
    void process() { next.incident (2 * sourceVoltage - next.reflected()); }

private:
    Next& next;
    T sourceVoltage = 0;
};

/** Root diode with the Shockley law i = Is (exp (v / Vt) - 1), solved in closed form:
    b = a + 2 R Is - 2 Vt w (ln (R Is / Vt) + (a + R Is) / Vt). */
template <typename Next>
class DiodeT final
{
public:
    /** The wave type of the tree below. */
    using T = typename Next::Wave;

    /** Becomes the root of the given tree; thermalVoltage already includes the diode count. */
    DiodeT (Next& tree, double diodeSaturationCurrent, double diodeThermalVoltage)
        : next (tree), saturationCurrent (diodeSaturationCurrent), thermalVoltage (diodeThermalVoltage)
    {
        next.connectParent (*this);
        childResistanceChanged();
    }

    DiodeT (const DiodeT&) = delete;
    DiodeT& operator= (const DiodeT&) = delete;

    /** Recomputes the terms that depend on the port resistance. */
    void childResistanceChanged()
    {
        const auto rIs = next.getPortResistance() * saturationCurrent;
        twoRIs = 2 * rIs;
        inverseVt = 1.0 / thermalVoltage;
        twoVt = 2 * thermalVoltage;
        omegaOffset = lanes::eachLane (rIs / thermalVoltage, [] (double v) { return std::log (v); }) + rIs / thermalVoltage;
    }

    /** One sample of the tree: waves up, the diode's reflection, waves down. */
    void process() { next.incident (reflect (next.reflected())); }

    /** The diode's reflected wave for incident wave a; lets a caller run the tree phase by phase. */
    [[gnu::always_inline]] T reflect (T a) const { return a + twoRIs - twoVt * omegaAlong (a, inverseVt, omegaOffset); }

private:
    Next& next;
    double saturationCurrent;
    double thermalVoltage;
    T twoRIs = 0;
    T inverseVt = 0;
    T twoVt = 0;
    T omegaOffset = 0;
};

/** Root pair of identical antiparallel diodes, i = 2 Is sinh (v / Vt), solved with one omega per
    diode: b = a - 2 s Vt (w (L + s a / Vt) - w (L - s a / Vt)), s = sign (a), L = ln (R Is / Vt).
    Its current deviates from the law by about (R Is / Vt)^2 / 2 relative for small signals. */
template <typename Next>
class DiodePairT final
{
public:
    /** The wave type of the tree below. */
    using T = typename Next::Wave;

    /** Becomes the root of the given tree; thermalVoltage already includes the diode count. */
    DiodePairT (Next& tree, double diodeSaturationCurrent, double diodeThermalVoltage)
        : next (tree), saturationCurrent (diodeSaturationCurrent), thermalVoltage (diodeThermalVoltage)
    {
        next.connectParent (*this);
        childResistanceChanged();
    }

    DiodePairT (const DiodePairT&) = delete;
    DiodePairT& operator= (const DiodePairT&) = delete;

    /** Recomputes the terms that depend on the port resistance. */
    void childResistanceChanged()
    {
        inverseVt = 1.0 / thermalVoltage;
        twoVt = 2 * thermalVoltage;
        logRIsOverVt = lanes::eachLane (next.getPortResistance() * saturationCurrent / thermalVoltage,
                                        [] (double v) { return std::log (v); });
    }

    /** One sample of the tree: waves up, the pair's reflection, waves down. */
    void process() { next.incident (reflect (next.reflected())); }

    /** The pair's reflected wave for incident wave a; lets a caller run the tree phase by phase. */
    [[gnu::always_inline]] T reflect (T a) const
    {
        // The difference of the omegas is never negative: it takes a's sign through the factor,
        // one multiply-add after the omegas.
        const auto magnitude = lanes::abs (a);
        return a - (omegaAlong (magnitude, inverseVt, logRIsOverVt) - omegaAlong (magnitude, -inverseVt, logRIsOverVt)) * lanes::copysign (twoVt, a);
    }

private:
    Next& next;
    double saturationCurrent;
    double thermalVoltage;
    T inverseVt = 0;
    T twoVt = 0;
    T logRIsOverVt = 0;
};
} // namespace wdft
