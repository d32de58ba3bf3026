// Radix-2 FFT: bit-reversal permutation, then butterflies whose twiddle factor advances by the
// trigonometric recurrence (one sin/cos pair per stage).
#include "shared/fft.h"

#include <cmath>
#include <utility>

namespace drubel {

namespace {

void bitReverse(float* real, float* imag, int n) {
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(real[i], real[j]);
            std::swap(imag[i], imag[j]);
        }
    }
}

}  // namespace

void fft(float* real, float* imag, int n, int direction) {
    bitReverse(real, imag, n);
    for (int span = 1; span < n; span <<= 1) {
        const double theta = direction * M_PI / span;
        const double halfSin = std::sin(0.5 * theta);
        const double stepReal = -2.0 * halfSin * halfSin;  // cos(theta) - 1, kept accurate
        const double stepImag = std::sin(theta);
        double wReal = 1.0;
        double wImag = 0.0;
        for (int k = 0; k < span; ++k) {
            for (int i = k; i < n; i += 2 * span) {
                const int j = i + span;
                const double tReal = wReal * real[j] - wImag * imag[j];
                const double tImag = wReal * imag[j] + wImag * real[j];
                real[j] = static_cast<float>(real[i] - tReal);
                imag[j] = static_cast<float>(imag[i] - tImag);
                real[i] = static_cast<float>(real[i] + tReal);
                imag[i] = static_cast<float>(imag[i] + tImag);
            }
            const double nextReal = wReal + (wReal * stepReal - wImag * stepImag);
            wImag = wImag + (wImag * stepReal + wReal * stepImag);
            wReal = nextReal;
        }
    }
}

}  // namespace drubel
