#include "params/names.h"

namespace drubel {

const char* const kShapeNames[9] = {"Triangle",     "Sine",        "Square",
                                    "Sawtooth",     "Sample&Hold", "Noise",
                                    "Hihat Closed", "Hihat Open",  "Crash Cymbal"};

const char* const kFilterTypeNames[6] = {"Low Pass",  "Band Pass", "Shelving EQ",
                                         "High Pass", "Notch",     "Bell EQ"};

const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                    "F#", "G ", "G#", "A ", "A#", "B "};

}  // namespace drubel
