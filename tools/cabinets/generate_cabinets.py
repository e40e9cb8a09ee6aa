#!/usr/bin/python3
"""Generates the three built-in cabinet impulse responses in resources/.

Each response is designed from its measured character: a fixed onset (the first sixteen
samples), a third-octave magnitude profile, energy-decay times and an envelope slope.

1. The minimum-phase response of the band profile (real cepstrum), delayed to fit the onset.
2. Alternating projections: a smooth minimum-phase correction towards the band levels, then
   the time-domain constraints (fixed onset, a smooth gain curve meeting the decay targets,
   the listed trough as the lowest sample, the exact sum).
3. A joint polish of all targets by L-BFGS with the final fade built in, stopped as soon as
   every target holds with margin, so that the result stays near the smooth projected one.
4. 24-bit quantisation with the sample sum and the energy trimmed to the exact figures.

Nothing is random, so every run writes the same bytes. Only files that pass every check are
written. Run with Debian's python3 (python3-numpy):

    /usr/bin/python3 tools/cabinets/generate_cabinets.py
"""

import dataclasses
import os
import struct
import sys

import numpy as np

SAMPLE_RATE = 48000
LENGTH = 2048
FULL_SCALE = 1 << 23
LEAD_IN = 4
FIXED_LENGTH = 16
FADE_LENGTH = 200
ENERGY = 0.4225
FFT_SIZE = 16384
SAMPLES_PER_MS = SAMPLE_RATE / 1000.0
DB_PER_NEPER = 10.0 / np.log(10.0)     # power ratio in dB per natural-log unit

BAND_CENTRES = np.array((50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000,
                         1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500,
                         16000, 20000), dtype=float)
HALF_BAND = 2.0 ** (1.0 / 6.0)
CHECKED_BANDS = (50.0, 12500.0)        # the range held to the profile; above it, a sensible roll-off
DECAY_LEVELS_DB = (-20.0, -40.0, -60.0)
ENVELOPE_FRAME = 48                    # 1 ms frames for the envelope slope

TOLERANCES = {"band_db": 1.5, "decay": 0.15, "slope": 0.2}
DESIGN_MARGINS = {"band_db": 0.3, "top_band_db": 6.0, "decay": 0.02, "slope": 0.03, "energy_db": 0.0005}

INITIAL_DELAYS = np.arange(LEAD_IN - 1.0, LEAD_IN + 4.0, 0.01)   # fractional onset delays tried
PROJECTION_ROUNDS = 30
MAX_CORRECTION_DB = 3.0                # per round, so that the rounds settle rather than swing
DECAY_SOLVER_ITERATIONS = 60
GAIN_WEIGHT = 1e-5                     # keeps the decay gain curve near flat
POLISH_ITERATIONS = 2000
UNCHECKED_BAND_WEIGHT = 0.01
ENERGY_WEIGHT = 100.0
SLOPE_WEIGHT = 10.0
BOUND_WEIGHT = 1e6
TROUGH_MARGIN = 0.0005                 # the rest of the tail keeps this far above the trough
PEAK_MARGIN = 0.01                     # and this far below the main peak
JUNCTION_SAMPLES = 48                  # 1 ms over which float corrections ease in after the onset
EXACT_ROUNDS = 4                       # energy scaling and sum correction, alternately, until both hold
TRIM_KEEP_OUT = FADE_LENGTH            # the LSB trims leave the fade alone


@dataclasses.dataclass(frozen=True)
class Cabinet:
    """The measured character one response must have."""
    file_name: str
    lead_in: int                       # LSB
    onset: tuple                       # samples 4..15, LSB
    trough: tuple                      # (index, value) of the most negative sample
    lsb_sum: int
    decay_ms: tuple                    # to -20, -40 and -60 dB
    tail_slope: float                  # dB/ms
    bands_db: tuple                    # at BAND_CENTRES


CABINETS = (
    Cabinet("open_1x12_ceramic.wav", 2,
            (99596, 588859, 1559952, 2482076, 2673199, 2020114, 941072, -79708, -781061,
             -1138710, -1242324, -1181994),
            (14, -0.1481), -5, (3.2, 16.1, 34.0), -1.4,
            (-11.8, -5.9, -1.5, 2.5, 2.8, 1.6, -0.3, -2.6, -2.9, -1.4, 1.1, 0.6, -0.2, -2.7, -0.3,
             1.1, 3.9, 4.2, 4.5, 4.0, -1.7, -5.1, -10.7, -19.2, -30.0, -45.6, -67.1)),
    Cabinet("open_1x12_alnico.wav", -2,
            (71264, 436177, 1215623, 2085846, 2519029, 2293866, 1580933, 696652, -110293,
             -724742, -1125660, -1324444),
            (16, -0.1589), -40, (2.9, 14.3, 30.0), -1.5,
            (-15.4, -9.4, -4.7, -0.6, 1.8, 0.6, -0.2, -1.0, -2.6, -1.4, -0.6, 0.7, 2.0, 0.2, 1.6,
             2.9, 4.4, 4.7, 4.9, 3.0, -3.3, -8.4, -14.0, -22.8, -33.8, -49.5, -71.0)),
    Cabinet("closed_4x12_heavy.wav", -19,
            (9730, 87071, 362533, 939755, 1708750, 2318413, 2410019, 1884139, 951110, -34516,
             -784357, -1186517),
            (16, -0.1534), 0, (6.3, 27.0, 39.3), -1.05,
            (-7.4, -1.8, 3.5, 6.0, 3.3, 0.4, -2.4, -2.4, -1.0, 0.9, 0.6, -1.3, -3.1, -2.5, -0.3,
             2.0, 5.0, 5.9, 4.4, 2.8, -3.5, -6.4, -16.2, -29.1, -45.2, -68.2, -99.5)),
)


# ---------------------------------------------------------------------------------------------
# Measures, taken as the plug-in's tests take them
# ---------------------------------------------------------------------------------------------

BIN_FREQUENCIES = np.arange(FFT_SIZE // 2 + 1) * SAMPLE_RATE / FFT_SIZE
BAND_BINS = [np.nonzero((BIN_FREQUENCIES >= c / HALF_BAND) & (BIN_FREQUENCIES <= c * HALF_BAND))[0]
             for c in BAND_CENTRES]
IS_CHECKED_BAND = (BAND_CENTRES >= CHECKED_BANDS[0]) & (BAND_CENTRES <= CHECKED_BANDS[1])


def band_levels_db(x):
    """Mean squared magnitude per third-octave band of x zero-padded to FFT_SIZE points."""
    power = np.abs(np.fft.rfft(x, FFT_SIZE)) ** 2
    return np.array([DB_PER_NEPER * np.log(power[bins].mean()) for bins in BAND_BINS])


def remaining_energy(x):
    """Backward-integrated energy: what is left from each sample on."""
    return np.cumsum((x ** 2)[::-1])[::-1]


def decay_times_ms(x):
    """Time from the start of the file until the remaining energy first falls to each level."""
    remaining = remaining_energy(x) / np.sum(x ** 2)
    return np.array([np.argmax(remaining <= 10.0 ** (level / 10.0)) / SAMPLES_PER_MS
                     for level in DECAY_LEVELS_DB])


def slope_frames(first_sample, last_sample):
    """The 1 ms frames between two sample positions and the least-squares slope weights over them."""
    frames = np.arange(first_sample // ENVELOPE_FRAME, last_sample // ENVELOPE_FRAME)
    centres_ms = (frames + 0.5) * ENVELOPE_FRAME / SAMPLES_PER_MS
    offsets = centres_ms - centres_ms.mean()
    return frames, offsets / np.sum(offsets ** 2)


def frame_energies(x, frames):
    return np.array([np.sum(x[f * ENVELOPE_FRAME:(f + 1) * ENVELOPE_FRAME] ** 2) for f in frames])


def tail_slope_db_per_ms(x):
    """Slope of the 1 ms frame energy in dB, fitted between the -20 and -60 dB decay times."""
    first, _, last = np.round(decay_times_ms(x) * SAMPLES_PER_MS).astype(int)
    frames, weights = slope_frames(first, last)
    return np.dot(weights, DB_PER_NEPER * np.log(frame_energies(x, frames)))


# ---------------------------------------------------------------------------------------------
# Design helpers
# ---------------------------------------------------------------------------------------------

def profile_db(cabinet):
    """The band profile as a curve over frequency, continued at its end slopes beyond the table."""
    octaves = np.log2(BAND_CENTRES)
    levels = np.array(cabinet.bands_db)
    where = np.log2(np.maximum(BIN_FREQUENCIES, 1.0))
    low_slope = (levels[1] - levels[0]) / (octaves[1] - octaves[0])
    high_slope = (levels[-1] - levels[-2]) / (octaves[-1] - octaves[-2])
    curve = np.interp(where, octaves, levels)
    curve = np.where(where < octaves[0], levels[0] + low_slope * (where - octaves[0]), curve)
    return np.where(where > octaves[-1], levels[-1] + high_slope * (where - octaves[-1]), curve)


def minimum_phase_spectrum(magnitude):
    """The minimum-phase spectrum with the given magnitude on the FFT_SIZE grid (real cepstrum)."""
    cepstrum = np.fft.irfft(np.log(np.maximum(magnitude, 1e-12)), FFT_SIZE)
    folded = np.zeros(FFT_SIZE)
    folded[0] = cepstrum[0]
    folded[1:FFT_SIZE // 2] = 2.0 * cepstrum[1:FFT_SIZE // 2]
    folded[FFT_SIZE // 2] = cepstrum[FFT_SIZE // 2]
    return np.exp(np.fft.rfft(folded))


def fade_window():
    """1 up to the fade, then a raised-cosine fall to exactly 0 on the last sample."""
    window = np.ones(LENGTH)
    window[-FADE_LENGTH:] = 0.5 * (1.0 + np.cos(np.pi * np.arange(FADE_LENGTH) / (FADE_LENGTH - 1)))
    return window


def lbfgs(objective, start, iterations, good_enough=lambda x: False, memory=12):
    """Limited-memory BFGS with a backtracking line search; objective returns (value, gradient).
    Stops early once good_enough(x) holds, so that the result stays near the start."""
    x = start.copy()
    value, gradient = objective(x)
    steps, changes = [], []
    for _ in range(iterations):
        if good_enough(x):
            break
        direction = -gradient
        alphas = []
        for s, g in reversed(list(zip(steps, changes))):
            alphas.append(np.dot(s, direction) / np.dot(g, s))
            direction -= alphas[-1] * g
        if steps:
            direction *= np.dot(steps[-1], changes[-1]) / np.dot(changes[-1], changes[-1])
        for (s, g), alpha in zip(zip(steps, changes), reversed(alphas)):
            direction += s * (alpha - np.dot(g, direction) / np.dot(g, s))
        if np.dot(direction, gradient) >= 0.0:
            direction = -gradient
            steps, changes = [], []
        length = 1.0
        trial_value, trial_gradient = objective(x + direction)
        while trial_value > value + 1e-4 * length * np.dot(direction, gradient) and length > 1e-12:
            length *= 0.5
            trial_value, trial_gradient = objective(x + length * direction)
        if length <= 1e-12:
            break
        step = length * direction
        if np.dot(step, trial_gradient - gradient) > 0.0:
            steps.append(step)
            changes.append(trial_gradient - gradient)
            if len(steps) > memory:
                steps.pop(0)
                changes.pop(0)
        x, value, gradient = x + step, trial_value, trial_gradient
    return x


# ---------------------------------------------------------------------------------------------
# The targets as smooth costs with their gradients over the whole signal
# ---------------------------------------------------------------------------------------------

class Targets:
    """Band levels, energy, decay and envelope slope as squared errors in dB."""

    def __init__(self, cabinet):
        self.cabinet = cabinet
        self.band_weights = np.where(IS_CHECKED_BAND, 1.0, UNCHECKED_BAND_WEIGHT)
        self.decay_at = np.round(np.array(cabinet.decay_ms) * SAMPLES_PER_MS).astype(int)
        self.frames, self.slope_weights = slope_frames(self.decay_at[0], self.decay_at[2])

    def band_cost(self, y):
        spectrum = np.fft.rfft(y, FFT_SIZE)
        power = np.abs(spectrum) ** 2
        bin_weights = np.zeros(power.size)
        cost = 0.0
        for bins, target, weight in zip(BAND_BINS, self.cabinet.bands_db, self.band_weights):
            mean = power[bins].mean()
            error = DB_PER_NEPER * np.log(mean) - target
            cost += weight * error ** 2
            bin_weights[bins] += 2.0 * weight * error * DB_PER_NEPER / (bins.size * mean)
        # d|Y_k|^2/dy_n = 2 Re(conj(Y_k) e^(-j 2 pi k n / N)): one forward transform for all n
        weighted = np.zeros(FFT_SIZE, dtype=complex)
        weighted[:power.size] = bin_weights * np.conj(spectrum)
        return cost, 2.0 * np.real(np.fft.fft(weighted))[:LENGTH]

    def decay_cost(self, y):
        remaining = remaining_energy(y)
        total = remaining[0]
        error = DB_PER_NEPER * np.log(total / ENERGY)
        cost = ENERGY_WEIGHT * error ** 2
        grad = 2.0 * ENERGY_WEIGHT * error * DB_PER_NEPER * 2.0 * y / total
        for at, level in zip(self.decay_at, DECAY_LEVELS_DB):
            error = DB_PER_NEPER * np.log(remaining[at] / total) - level
            later = np.arange(LENGTH) >= at
            cost += error ** 2
            grad += 2.0 * error * DB_PER_NEPER * 2.0 * y * (later / remaining[at] - 1.0 / total)
        energies = frame_energies(y, self.frames)
        error = np.dot(self.slope_weights, DB_PER_NEPER * np.log(energies)) - self.cabinet.tail_slope
        cost += SLOPE_WEIGHT * error ** 2
        for frame, weight, energy in zip(self.frames, self.slope_weights, energies):
            span = slice(frame * ENVELOPE_FRAME, (frame + 1) * ENVELOPE_FRAME)
            grad[span] += 2.0 * SLOPE_WEIGHT * error * weight * DB_PER_NEPER * 2.0 * y[span] / energy
        return cost, grad


# ---------------------------------------------------------------------------------------------
# One cabinet's design
# ---------------------------------------------------------------------------------------------

class Design:
    """One cabinet's response, as the deviation y from the lead-in value, which the fade returns to."""

    def __init__(self, cabinet):
        self.cabinet = cabinet
        self.targets = Targets(cabinet)
        self.lead = cabinet.lead_in / FULL_SCALE
        self.fixed_lsb = [cabinet.lead_in] * LEAD_IN + list(cabinet.onset)
        trough_index, trough_value = cabinet.trough
        if trough_index >= FIXED_LENGTH:
            self.fixed_lsb.append(round(trough_value * FULL_SCALE))
        self.fixed = np.array(self.fixed_lsb) / FULL_SCALE - self.lead
        self.free = np.arange(len(self.fixed_lsb), LENGTH)
        self.trough_floor = trough_value + TROUGH_MARGIN - self.lead
        self.peak_ceiling = max(cabinet.onset) / FULL_SCALE - PEAK_MARGIN - self.lead
        self.target_sum = cabinet.lsb_sum / FULL_SCALE - self.lead * LENGTH
        self.fade = fade_window()
        ramp = np.clip((np.arange(LENGTH) - self.free[0] + 1) / JUNCTION_SAMPLES, 0.0, 1.0)
        self.junction_ramp = 0.5 - 0.5 * np.cos(np.pi * ramp)
        t20, t40, t60 = np.array(cabinet.decay_ms) * SAMPLES_PER_MS
        # the decay gain curve is log-linear between these; 0 dB at the first free sample
        self.gain_knots = np.array([self.free[0], self.free[0] + SAMPLES_PER_MS, t20, (t20 + t40) / 2.0,
                                    t40, t60, LENGTH - FADE_LENGTH, LENGTH - 1])
        self.y = self.initial_response()

    def initial_response(self):
        """The minimum-phase response of the band profile, delayed and scaled to fit the onset."""
        spectrum = minimum_phase_spectrum(10.0 ** (profile_db(self.cabinet) / 20.0))
        onset = slice(LEAD_IN, FIXED_LENGTH)
        best_misfit, best = np.inf, None
        for delay in INITIAL_DELAYS:
            phase = np.exp(-2j * np.pi * np.arange(spectrum.size) * delay / FFT_SIZE)
            h = np.fft.irfft(spectrum * phase, FFT_SIZE)[:LENGTH]
            scale = np.dot(h[onset], self.fixed[onset]) / np.dot(h[onset], h[onset])
            misfit = np.sum((scale * h[onset] - self.fixed[onset]) ** 2)
            if misfit < best_misfit:
                best_misfit, best = misfit, scale * h
        return self.with_time_constraints(best)

    # -- alternating projections -------------------------------------------------------------

    def project(self, y):
        """One round: band levels, then the time-domain constraints with the decay. The fade is
        left to the polish, which holds it exactly; applied every round it would compound."""
        y = self.with_band_levels(y)
        y[:self.free[0]] = self.fixed
        return self.with_time_constraints(self.with_decay(y))

    def with_band_levels(self, y):
        """Applies the band-level error as a smooth minimum-phase correction."""
        error = (np.array(self.cabinet.bands_db) - band_levels_db(y))[IS_CHECKED_BAND]
        # beyond the checked range the correction holds its end values
        correction_db = np.interp(np.log2(np.maximum(BIN_FREQUENCIES, 1.0)), np.log2(BAND_CENTRES[IS_CHECKED_BAND]),
                                  np.clip(error, -MAX_CORRECTION_DB, MAX_CORRECTION_DB))
        correction = minimum_phase_spectrum(10.0 ** (correction_db / 20.0))
        return np.fft.irfft(np.fft.rfft(y, FFT_SIZE) * correction, FFT_SIZE)[:LENGTH]

    def gain_basis(self):
        """Per knot after the first, its hat function over the samples."""
        return np.array([np.interp(np.arange(LENGTH), self.gain_knots, np.eye(self.gain_knots.size)[k])
                         for k in range(1, self.gain_knots.size)])

    def with_decay(self, y):
        """The flattest gain curve (log-linear between knots) that meets the decay targets."""
        basis = self.gain_basis()

        def cost(gains_db):
            shaped = y * 10.0 ** (gains_db @ basis / 20.0)
            value, grad = self.targets.decay_cost(shaped)
            return (value + GAIN_WEIGHT * np.sum(gains_db ** 2),
                    basis @ (grad * shaped) * np.log(10.0) / 20.0 + 2.0 * GAIN_WEIGHT * gains_db)

        gains_db = lbfgs(cost, np.zeros(basis.shape[0]), DECAY_SOLVER_ITERATIONS)
        return y * 10.0 ** (gains_db @ basis / 20.0)

    def with_time_constraints(self, y):
        """Fixed onset, the listed trough as the lowest sample and the exact sum."""
        y = y.copy()
        y[:self.free[0]] = self.fixed
        y[self.free] = np.maximum(y[self.free], self.trough_floor)
        return self.with_exact_sum(y)

    def with_exact_sum(self, y):
        """Corrects the sum in proportion to the envelope, so that the quiet end stays clean, and
        eased in after the onset, so that the junction gains no step."""
        weights = np.sqrt(remaining_energy(y)[self.free]) * self.junction_ramp[self.free]
        y = y.copy()
        y[self.free] += weights * (self.target_sum - y.sum()) / weights.sum()
        return y

    # -- joint polish ------------------------------------------------------------------------

    def signal(self, u):
        """The response for free values u, which the fade scales."""
        y = np.zeros(LENGTH)
        y[:self.free[0]] = self.fixed
        y[self.free] = self.fade[self.free] * u
        return y

    def polish_cost(self, u):
        y = self.signal(u)
        band_cost, band_grad = self.targets.band_cost(y)
        decay_cost, decay_grad = self.targets.decay_cost(y)
        tail = y[self.free]
        under = np.minimum(tail - self.trough_floor, 0.0)
        over = np.maximum(tail - self.peak_ceiling, 0.0)
        cost = band_cost + decay_cost + BOUND_WEIGHT * np.sum(under ** 2 + over ** 2)
        grad = (band_grad + decay_grad)[self.free] + 2.0 * BOUND_WEIGHT * (under + over)
        grad *= self.fade[self.free]
        # moves keep the sum: the gradient loses its component along the sum's own gradient
        along = self.fade[self.free]
        return cost, grad - along * np.dot(grad, along) / np.dot(along, along)

    def meets(self, y, margins):
        """Whether y meets every target within the given margins."""
        x = y + self.lead
        band_error = np.abs(band_levels_db(x) - np.array(self.cabinet.bands_db))
        top_band_error = band_error[~IS_CHECKED_BAND].max()
        band_error = band_error[IS_CHECKED_BAND]
        decay_error = np.abs(decay_times_ms(x) / np.array(self.cabinet.decay_ms) - 1.0)
        slope_error = abs(tail_slope_db_per_ms(x) - self.cabinet.tail_slope)
        energy_error = abs(DB_PER_NEPER * np.log(np.sum(x ** 2) / ENERGY))
        return (band_error.max() < margins["band_db"] and top_band_error < margins["top_band_db"]
                and decay_error.max() < margins["decay"] and slope_error < margins["slope"]
                and energy_error < margins["energy_db"])

    def refine(self):
        for _ in range(PROJECTION_ROUNDS):
            self.y = self.project(self.y)
        polished = lbfgs(self.polish_cost, self.y[self.free], POLISH_ITERATIONS,
                         lambda u: self.meets(self.signal(u), DESIGN_MARGINS))
        self.y = self.signal(polished)
        return self.y

    # -- quantisation ------------------------------------------------------------------------

    def quantised(self):
        """24-bit samples with the exact sum and the energy as close as whole LSBs allow."""
        y = self.y.copy()
        for _ in range(EXACT_ROUNDS):
            y = self.with_exact_sum(self.with_exact_energy(y))
        exact = (y + self.lead) * FULL_SCALE
        samples = np.round(exact).astype(np.int64)
        samples[:self.free[0]] = self.fixed_lsb
        trimmable = self.free[self.free < LENGTH - TRIM_KEEP_OUT]
        self.trim_sum(samples, exact, trimmable)
        self.trim_energy(samples, trimmable)
        return samples

    def with_exact_energy(self, y):
        """Scales the tail by 1 + c * ramp, eased in after the onset, with c solving the energy."""
        shape = y * self.junction_ramp
        x = y + self.lead
        a, b, c = np.sum(shape ** 2), 2.0 * np.dot(x, shape), np.sum(x ** 2) - ENERGY
        return y + shape * (-b + np.sqrt(b * b - 4.0 * a * c)) / (2.0 * a)

    def trim_sum(self, samples, exact, trimmable):
        """Moves the samples that were rounded closest to the half-way point by 1 LSB each."""
        missing = self.cabinet.lsb_sum - int(samples.sum())
        direction = int(np.sign(missing))
        leaning = (exact[trimmable] - samples[trimmable]) * direction
        chosen = trimmable[np.argsort(-leaning, kind="stable")[:abs(missing)]]
        samples[chosen] += direction

    @staticmethod
    def trim_energy(samples, trimmable):
        """Pairs of +1/-1 LSB moves keep the sum and close the energy gap to under 2 LSB squared."""
        target = round(ENERGY * FULL_SCALE ** 2)
        values = samples[trimmable]
        order = np.argsort(values, kind="stable")
        moved = set()
        while True:
            gap = target - int(np.sum(samples ** 2))
            # raising a and lowering b adds 2 (a - b) + 2
            wanted = (gap - 2) / 2.0
            best = None
            for a in range(trimmable.size):
                # the b whose value is nearest to values[a] - wanted
                at = np.searchsorted(values[order], values[a] - wanted)
                for candidate in (at - 1, at):
                    if 0 <= candidate < order.size:
                        b = order[candidate]
                        change = 2 * (int(values[a]) - int(values[b])) + 2
                        if a != b and a not in moved and b not in moved and (
                                best is None or abs(gap - change) < abs(gap - best[0])):
                            best = (change, a, b)
            if best is None or abs(gap - best[0]) >= abs(gap):
                return
            _, a, b = best
            samples[trimmable[a]] += 1
            samples[trimmable[b]] -= 1
            moved.update((a, b))


# ---------------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------------

def wav_bytes(samples):
    """A canonical 44-byte header, mono 24-bit PCM, then the samples least significant byte first."""
    bytes_per_frame = 3
    data = b"".join(int(s).to_bytes(bytes_per_frame, "little", signed=True) for s in samples)
    format_chunk_size, integer_pcm, channels = 16, 1, 1
    riff_size = 4 + (8 + format_chunk_size) + (8 + len(data))   # "WAVE", then both chunks with their heads
    header = (b"RIFF" + struct.pack("<I", riff_size) + b"WAVE"
              + b"fmt " + struct.pack("<IHHIIHH", format_chunk_size, integer_pcm, channels, SAMPLE_RATE,
                                      SAMPLE_RATE * bytes_per_frame, bytes_per_frame, 8 * bytes_per_frame)
              + b"data" + struct.pack("<I", len(data)))
    return header + data


def report(cabinet, samples):
    """Prints the measured properties against the targets; returns whether all are within tolerance."""
    x = samples / FULL_SCALE
    bands = band_levels_db(x)
    band_error = (bands - np.array(cabinet.bands_db))
    worst = np.argmax(np.where(IS_CHECKED_BAND, np.abs(band_error), -1.0))
    decay = decay_times_ms(x)
    decay_error = decay / np.array(cabinet.decay_ms) - 1.0
    slope = tail_slope_db_per_ms(x)
    energy = np.sum(samples.astype(float) ** 2) / FULL_SCALE ** 2
    print(f"{cabinet.file_name}")
    print(f"  first 16 LSB   {list(samples[:FIXED_LENGTH])}")
    print(f"  last 4 LSB     {list(samples[-4:])} (lead-in {cabinet.lead_in})")
    print(f"  peak           {x.max():.4f} at {x.argmax()}")
    print(f"  most negative  {x.min():.4f} at {x.argmin()} (target {cabinet.trough[1]} at {cabinet.trough[0]})")
    print(f"  sum            {samples.sum()} LSB (target {cabinet.lsb_sum})")
    print(f"  energy         {energy:.10f} (target {ENERGY})")
    print("  decay ms       " + ", ".join(f"{d:.2f} ({e * 100:+.1f} %)" for d, e in zip(decay, decay_error)))
    print(f"  tail slope     {slope:.3f} dB/ms (target {cabinet.tail_slope})")
    print("  bands dB       " + " ".join(f"{c:g}:{b:+.1f}({e:+.2f})" for c, b, e in zip(BAND_CENTRES, bands, band_error)))
    print(f"  worst band     {BAND_CENTRES[worst]:g} Hz, {band_error[worst]:+.2f} dB")
    trough_index, trough_value = cabinet.trough
    return (np.max(np.abs(band_error[IS_CHECKED_BAND])) <= TOLERANCES["band_db"]
            and np.max(np.abs(decay_error)) <= TOLERANCES["decay"]
            and abs(slope - cabinet.tail_slope) <= TOLERANCES["slope"]
            and samples.sum() == cabinet.lsb_sum
            and abs(energy - ENERGY) < 1e-9
            and x.argmin() == trough_index and abs(x.min() - trough_value) < 5e-5
            and x.argmax() == LEAD_IN + int(np.argmax(cabinet.onset))
            and samples[-1] == cabinet.lead_in and list(samples[LEAD_IN:FIXED_LENGTH]) == list(cabinet.onset))


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    files = {}
    for cabinet in CABINETS:
        design = Design(cabinet)
        design.refine()
        samples = design.quantised()
        if not report(cabinet, samples):
            print(f"{cabinet.file_name} misses a target; nothing written", file=sys.stderr)
            return 1
        files[cabinet.file_name] = wav_bytes(samples)
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
