// In-place complex FFT of a power-of-two length, used to band-limit the wavetables.
#pragma once

namespace drubel {

// Radix-2 decimation in time on separate real and imaginary arrays. `direction` +1 or -1 gives
// the sign of the exponent; the result is not scaled.
void fft(float* real, float* imag, int n, int direction);

}  // namespace drubel
