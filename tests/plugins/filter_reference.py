#!/usr/bin/env python3
"""Reference figures for the equaliser's response and the scope's spectrum, computed on their own.

  filter_reference.py response N FS   reads sections "bypass type f gain q order" from stdin, one
                                      per line; prints per line the summed magnitude in dB at the
                                      N grid points (scipy.signal.freqz of the designed sections).
  filter_reference.py sine BIN        prints the spectrum level in dB of a full-scale sine
                                      (amplitude 32767) lying on BIN, read as the scope reads it.
"""
import math
import sys

import numpy as np
from scipy.signal import freqz

V_K = 0.115129254
A_K = 0.057564627324851
R2 = 1.414213562
TWO_R2 = 2.828427124
G = 3.98107170553497
G_INV = 0.251188643150958


def peak_form(K, P, R):
    D = 1 + R * K + K * K
    b1 = 2 * (K * K - 1) / D
    return [(1 + P * K + K * K) / D, b1, (1 - P * K + K * K) / D], [1, b1, (1 - R * K + K * K) / D]


def design(bypass, kind, f, g, q, order, fs):
    """(b, a) of one section, or None where the section keeps its previous (unity) record."""
    if bypass:
        return [1, 0, 0], [1, 0, 0]
    f, g, q, fs = (float(np.float32(v)) for v in (f, g, q, fs))
    peak = kind == 0 or kind > 5
    if kind < 0 or kind > 9 or (not peak and order not in (1, 2)):
        return None
    half = np.pi * f / fs
    K, c, s = np.tan(half), np.cos(half), np.sin(half)
    V, A = np.exp(g * V_K), np.exp(g * A_K)
    w0 = 2 * np.pi * f / fs
    Qc = q * c
    if kind == 0:
        return peak_form(K, V / Qc, 1 / Qc) if V >= 1 else peak_form(K, 1 / Qc, 1 / (Qc * V))
    if kind == 6:
        if V >= 1:
            return peak_form(K, G / Qc, G / (Qc * V))
        return peak_form(K, V / (Qc * G_INV), 1 / (Qc * G_INV))
    if kind == 7:
        alpha = A * np.sin(w0) / (2 * Qc)
        d = alpha / A + 1
        b1 = -2 * np.cos(w0) / d
        return [(1 + alpha * A) / d, b1, (1 - alpha * A) / d], [1, b1, (1 - alpha / A) / d]
    if kind == 8:
        t = q + s
        b0 = V * s / t
        return [b0, 0, -b0], [1, -2 * q * np.cos(w0) / t, (q - s) / t]
    if kind == 9:
        t = q + s
        b0 = q * V / t
        return [b0, -2 * q * V * np.cos(w0) / t, b0], [1, -2 * q * np.cos(w0) / t, (q - s) / t]
    if kind == 1 and order == 1:
        if V >= 1:
            n = K / V + 1
            return [(K + 1) / n, (K - 1) / n, 0], [1, (K / V - 1) / n, 0]
        return [(V * K + 1) / (K + 1), (V * K - 1) / (K + 1), 0], [1, (K - 1) / (K + 1), 0]
    if kind == 2 and order == 1:
        if V >= 1:
            n = V * K + 1
            return [V * (K + 1) / n, V * (K - 1) / n, 0], [1, (V * K - 1) / n, 0]
        return [(K + V) / (K + 1), (K - V) / (K + 1), 0], [1, (K - 1) / (K + 1), 0]
    if kind == 1:
        u, v = (K, K / np.sqrt(V)) if V >= 1 else (np.sqrt(V) * K, K)
        D = 1 + R2 * v + v * v
        return ([(1 + R2 * u + u * u) / D, 2 * (u * u - 1) / D, (1 - R2 * u + u * u) / D],
                [1, 2 * (v * v - 1) / D, (1 - R2 * v + v * v) / D])
    if kind == 2:
        u, v = (K, np.sqrt(V) * K) if V >= 1 else (K / np.sqrt(V), K)
        D = 1 + R2 * v + v * v
        return ([V * (1 + R2 * u + u * u) / D, 2 * V * (u * u - 1) / D, V * (1 - R2 * u + u * u) / D],
                [1, 2 * (v * v - 1) / D, (D - TWO_R2 * v) / D])
    if order == 1:
        a1 = (K - 1) / (K + 1)
        if kind == 3:
            return [1 / (K + 1), -1 / (K + 1), 0], [1, a1, 0]
        if kind == 4:
            return [K / (K + 1), K / (K + 1), 0], [1, a1, 0]
        return [a1, 1, 0], [1, a1, 0]
    if kind in (3, 4):
        D = 1 + K / q + K * K
        a1 = 2 * (K * K - 1) / D
        if kind == 3:
            a2 = (1 - K / q + K * K) / D
            b0 = (1 - a1 + a2) / 4
            return [b0, -2 * b0, b0], [1, a1, a2]
        a2 = (D - 2 * K / q) / D
        b0 = (1 + a1 + a2) / 4
        return [b0, 2 * b0, b0], [1, a1, a2]
    L = 1 / float(np.float32(Qc))  # Q' in single precision
    D = 1 + L * K + K * K
    a1 = 2 * (K * K - 1) / D
    a2 = (1 - L * K + K * K) / D
    return [a2, a1, 1], [1, a1, a2]


def response(n, fs):
    w = np.array([2 * np.pi * (20 * 10 ** (3 * i / n)) / fs for i in range(n)])
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        bypass, kind, order = int(fields[0]), int(fields[1]), int(fields[5])
        f, g, q = float(fields[2]), float(fields[3]), float(fields[4])
        total = np.zeros(n)
        designed = design(bypass, kind, f, g, q, order, fs)
        if designed is not None:
            _, h = freqz(designed[0], designed[1], worN=w)
            total += 20 * np.log10(np.abs(h))
        print(" ".join(repr(float(v)) for v in total))


def kaiser(count=1024, beta=5.0):
    def i0(z):
        return 1 + sum(((z / 2) ** k / math.factorial(k)) ** 2 for k in range(1, 10))
    x = np.arange(count) / (count - 1)
    return i0(2 * beta * np.sqrt(x - x * x)) / i0(beta)


def sine(bin_index):
    # The scope takes every second sample: a bin of its 1024-point transform is a sine of
    # bin / 2048 cycles per producer sample.
    samples = np.round(32767 * np.sin(2 * np.pi * bin_index * np.arange(2048) / 2048)).astype(np.int16)
    x = samples[::2].astype(float) / 32768 * kaiser()
    spectrum = np.fft.rfft(x)
    print(repr(float(20 * np.log10(np.abs(spectrum[bin_index]) / 512))))


if __name__ == "__main__":
    if sys.argv[1] == "response":
        response(int(sys.argv[2]), float(sys.argv[3]))
    else:
        sine(int(sys.argv[2]))
