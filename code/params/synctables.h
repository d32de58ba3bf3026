// The steps of the two sync selectors, "Filter Mod Sync" and "Delay Sync": one row per value
// with its note length and its name, read by the engine, the display texts, the kit files and
// the panel's menus.
#pragma once

namespace drubel {

struct SyncStep {
    float clocks;         // note length in MIDI clocks (24 to a quarter note); 0 and -1 below
    const char* name;     // display text and menu entry
    bool separatorAfter;  // a menu of the steps draws a separator below this entry
};

// "Filter Mod Sync": the LFO cycle; 0 runs free ("Off"), -1 restarts at every note ("Key").
inline constexpr int kFilterModSyncSteps = 25;
extern const SyncStep kFilterModSyncTable[kFilterModSyncSteps];

// "Delay Sync": the delay time; 0 is not synced ("Off").
inline constexpr int kDelaySyncSteps = 22;
extern const SyncStep kDelaySyncTable[kDelaySyncSteps];

// The step of a selector's real value, truncated and limited to 0..steps - 1 (NaN is step 0).
int syncStep(float value, int steps);

}  // namespace drubel
