#pragma once

#include "wdft/Lanes.h"

namespace wdft
{
/** Where a port reports a change of its resistance: the adaptor or root connected above it. Held as
    a plain function pointer so that the kit needs no virtual calls; it runs only when an element
    value changes, never in the per-sample step. */
class PortParent
{
public:
    /** Connects to the given adaptor or root, which must offer childResistanceChanged(). */
    template <typename Parent>
    void connect (Parent& parent)
    {
        target = &parent;
        callback = [] (void* p) { static_cast<Parent*> (p)->childResistanceChanged(); };
    }

    /** Tells the parent, if there is one, that the port resistance changed. */
    void notify() const
    {
        if (callback != nullptr)
            callback (target);
    }

private:
    void* target = nullptr;
    void (*callback) (void*) = nullptr;
};

/** The wave state and port resistance every element shares. The incident wave a arrives from the
    parent, the reflected wave b goes back to it. T is double, or Double2 for two signals through
    one circuit. */
template <typename T>
class Port
{
    static_assert (lanes::isLaneType<T>, "wave-digital elements compute in double lanes");

public:
    /** The type of waves, resistances and element values. */
    using Wave = T;

    /** Port voltage (a + b) / 2. */
    T voltage() const { return (a + b) / 2; }

    /** Current into the element, (a - b) / (2 R). */
    T current() const { return (a - b) * portConductance / 2; }

    /** The wave last received from the parent. */
    T getIncidentWave() const { return a; }

    /** The wave last sent to the parent. */
    T getReflectedWave() const { return b; }

    /** Port resistance in ohms. */
    T getPortResistance() const { return portResistance; }

    /** Port conductance, 1 / R. */
    T getPortConductance() const { return portConductance; }

    /** Lets an adaptor or root above this port learn about changes of its resistance. */
    template <typename Parent>
    void connectParent (Parent& parent) { parent_.connect (parent); }

    Port() = default;
    Port (const Port&) = delete; // parents hold references to their children
    Port& operator= (const Port&) = delete;

protected:
    /** Sets the port resistance and passes the change up to the parent. */
    void setPortResistance (T resistance)
    {
        portResistance = resistance;
        portConductance = T (1) / resistance;
        parent_.notify();
    }

    T a = 0; // incident wave
    T b = 0; // reflected wave

private:
    T portResistance = 1;
    T portConductance = 1;
    PortParent parent_;
};
} // namespace wdft
