// Value texts of the parameters as the host and the panel show them, and the number formatter
// that most of them go through.
#pragma once

#include "shared/tables.h"

namespace drubel {

constexpr int kParamTextSize = 32;  // 31 characters and the zero

// A formatted number, returned by value so that any thread may format at any time.
struct NumberText {
    char text[kParamTextSize];
    const char* c_str() const { return text; }
};

// "0.0" for magnitudes below 0.0001, else 3, 2 or 1 decimals below 1, below 10 and above.
NumberText formatNumber(float value);

// Coarse pitch display: note name and octave of a pitch value 0..1 (180/256 is "C 4").
void noteNameText(float value, char* text);

// Text of a sound parameter row with real value v; the pitch and cutoff texts read the tables
// of the instance's sample rate.
void soundValueText(int row, float v, const SampleRateTables& tables, char* text);
// Text of a delay parameter row; `syncValue` is the same delay's Delay Sync value.
void delayValueText(int row, float v, float syncValue, char* text);
void globalValueText(int row, float v, char* text);

}  // namespace drubel
