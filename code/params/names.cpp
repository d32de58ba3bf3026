#include "params/names.h"

namespace drubel {

const char* const kShapeNames[9] = {"Triangle",     "Sine",        "Square",
                                    "Sawtooth",     "Sample&Hold", "Noise",
                                    "Hihat Closed", "Hihat Open",  "Crash Cymbal"};

const char* const kFilterTypeNames[6] = {"Low Pass",  "Band Pass", "Shelving EQ",
                                         "High Pass", "Notch",     "Bell EQ"};

const char* const kOutputNames[6] = {"1-2", "3-4", "5", "6", "7", "8"};

const char* const kFilterModSyncNames[29] = {
    "Off",   "-",    "Key",  "-",    "8 bars", "4 bars", "2 bars", "1 bar", "1/2",   "1/4",
    "1/8",   "1/16", "1/32", "1/64", "-",      "1/2.",   "1/4.",   "1/8.",  "1/16.", "1/32.",
    "1/64.", "-",    "1/1t", "1/2t", "1/4t",   "1/8t",   "1/16t",  "1/32t", "1/64t"};

const char* const kDelaySyncNames[25] = {
    "Off",  "-",    "2 bars", "1 bar", "1/2",   "1/4",   "1/8",   "1/16",  "1/32",
    "1/64", "-",    "1/2.",   "1/4.",  "1/8.",  "1/16.", "1/32.", "1/64.", "-",
    "1/1t", "1/2t", "1/4t",   "1/8t",  "1/16t", "1/32t", "1/64t"};

const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                    "F#", "G ", "G#", "A ", "A#", "B "};

int filterModSyncNamePosition(int value) {
    int k = value;
    if (k >= 1) ++k;
    if (k >= 3) ++k;
    if (k >= 14) ++k;
    if (k >= 21) ++k;
    return k;
}

int delaySyncNamePosition(int value) {
    int k = value;
    if (k >= 1) ++k;
    if (k >= 10) ++k;
    if (k >= 17) ++k;
    return k;
}

}  // namespace drubel
