#pragma once

#include "wdft/Port.h"

namespace wdft
{
/** Resistor: reflects nothing, port resistance R. */
template <typename T>
class ResistorT final : public Port<T>
{
public:
    /** Builds a resistor of the given ohms. */
    explicit ResistorT (T initialResistance) { setResistanceValue (initialResistance); }

    /** Changes the resistance; an equal value changes nothing. */
    void setResistanceValue (T newResistance)
    {
        if (lanes::allOf (newResistance == resistance))
            return;

        resistance = newResistance;
        this->setPortResistance (resistance);
    }

    /** The resistance in ohms. */
    T getResistanceValue() const { return resistance; }

    /** Wave from the parent. */
    void incident (T wave) { this->a = wave; }

    /** Wave back to the parent: always 0. */
    T reflected() { return this->b = 0; }

private:
    T resistance = 0;
};

/** Capacitor (bilinear transform): port resistance 1 / (2 C fs), reflects the wave it received one
    sample earlier. */
template <typename T>
class CapacitorT final : public Port<T>
{
public:
    /** Builds a capacitor of the given farads at the given sample rate. */
    explicit CapacitorT (T initialCapacitance, T initialSampleRate = T (48000))
        : capacitance (initialCapacitance), sampleRate (initialSampleRate)
    {
        updatePortResistance();
    }

    /** Changes the capacitance; an equal value changes nothing. */
    void setCapacitanceValue (T newCapacitance)
    {
        if (lanes::allOf (newCapacitance == capacitance))
            return;

        capacitance = newCapacitance;
        updatePortResistance();
    }

    /** The capacitance in farads. */
    T getCapacitanceValue() const { return capacitance; }

    /** Takes a new sample rate and recomputes the port resistance. */
    void prepare (T newSampleRate)
    {
        sampleRate = newSampleRate;
        updatePortResistance();
    }

    /** Clears the stored wave. */
    void reset()
    {
        this->a = 0;
        this->b = 0;
    }

    /** Wave from the parent, kept as the state for the next sample. */
    void incident (T wave) { this->a = wave; }

    /** Wave back to the parent: the wave received one sample earlier. */
    T reflected() { return this->b = this->a; }

    /** The stored wave, sent back at the next sample. */
    T getState() const { return this->a; }

    /** The stored wave itself, the capacitor's whole memory: lets a caller keep lanes of it. */
    T& state() { return this->a; }

private:
    void updatePortResistance() { this->setPortResistance (T (1) / (2 * capacitance * sampleRate)); }

    T capacitance;
    T sampleRate;
};

/** Voltage source with series resistance (Thevenin): port resistance R, reflects its voltage. */
template <typename T>
class ResistiveVoltageSourceT final : public Port<T>
{
public:
    /** Builds a source of the given series resistance and 0 V. */
    explicit ResistiveVoltageSourceT (T initialResistance) { setResistanceValue (initialResistance); }

    /** Changes the series resistance; an equal value changes nothing. */
    void setResistanceValue (T newResistance)
    {
        if (lanes::allOf (newResistance == resistance))
            return;

        resistance = newResistance;
        this->setPortResistance (resistance);
    }

    /** The series resistance in ohms. */
    T getResistanceValue() const { return resistance; }

    /** Sets the open-circuit voltage. */
    void setVoltage (T newVoltage) { sourceVoltage = newVoltage; }

    /** The open-circuit voltage. */
    T getVoltage() const { return sourceVoltage; }

    /** Wave from the parent. */
    void incident (T wave) { this->a = wave; }

    /** Wave back to the parent: the source voltage. */
    T reflected() { return this->b = sourceVoltage; }

private:
    T resistance = 0;
    T sourceVoltage = 0;
};
} // namespace wdft
