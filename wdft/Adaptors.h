#pragma once

#include "wdft/Port.h"

namespace wdft
{
/** Three-port series adaptor: one current through both children, and the parent sees the sum of
    their voltages, v0 = v1 + v2. Port resistance R1 + R2. */
template <typename T, typename Port1, typename Port2>
class WDFSeriesT final : public Port<T>
{
public:
    /** Connects the two children; they must outlive the adaptor. */
    WDFSeriesT (Port1& child1, Port2& child2) : port1 (child1), port2 (child2)
    {
        port1.connectParent (*this);
        port2.connectParent (*this);
        childResistanceChanged();
    }

    /** Recomputes the port resistance after a child's changed, and passes it on up. */
    void childResistanceChanged()
    {
        const auto resistance = port1.getPortResistance() + port2.getPortResistance();
        port1Share = port1.getPortResistance() / resistance;
        this->setPortResistance (resistance);
    }

    /** Wave from the parent, scattered down to the children. */
    void incident (T wave)
    {
        this->a = wave;
        // b_1 = a_1 - (R1 / R0) (a_1 + a_2 - a_0); the two waves sent down add up to a_0.
        const auto down1 = port1.getReflectedWave() - port1Share * (this->b - wave);
        port1.incident (down1);
        port2.incident (wave - down1);
    }

    /** Wave to the parent: the sum of the children's reflections. */
    T reflected() { return this->b = port1.reflected() + port2.reflected(); }

    /** R1 / (R1 + R2): the share of a change of the parent's wave that goes back to port 1; lets a
        caller write the tree's step out on values it holds. */
    T getPort1Share() const { return port1Share; }

private:
    Port1& port1;
    Port2& port2;
    T port1Share = 0;
};

/** Three-port parallel adaptor: all ports at one voltage. Port resistance 1 / (G1 + G2). */
template <typename T, typename Port1, typename Port2>
class WDFParallelT final : public Port<T>
{
public:
    /** Connects the two children; they must outlive the adaptor. */
    WDFParallelT (Port1& child1, Port2& child2) : port1 (child1), port2 (child2)
    {
        port1.connectParent (*this);
        port2.connectParent (*this);
        childResistanceChanged();
    }

    /** Recomputes the port resistance after a child's changed, and passes it on up. */
    void childResistanceChanged()
    {
        const auto conductance = port1.getPortConductance() + port2.getPortConductance();
        port1Share = port1.getPortConductance() / conductance;
        port2Share = port2.getPortConductance() / conductance;
        this->setPortResistance (T (1) / conductance);
    }

    /** Wave from the parent, scattered down to the children: b_k = a_0 + b_0 - a_k. */
    void incident (T wave)
    {
        this->a = wave;
        const auto sum = wave + this->b;
        port1.incident (sum - port1.getReflectedWave());
        port2.incident (sum - port2.getReflectedWave());
    }

    /** Wave to the parent: the conductance-weighted mean of the children's reflections. */
    T reflected()
    {
        return this->b = port1Share * port1.reflected() + port2Share * port2.reflected();
    }

    /** G1 / (G1 + G2): port 1's weight in the wave to the parent. */
    T getPort1Share() const { return port1Share; }

    /** G2 / (G1 + G2): port 2's weight in the wave to the parent. */
    T getPort2Share() const { return port2Share; }

private:
    Port1& port1;
    Port2& port2;
    T port1Share = 0;
    T port2Share = 0;
};
} // namespace wdft
