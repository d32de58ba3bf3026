// The sync steps as data: plain lengths, then dotted, then triplets.
#include "params/synctables.h"

namespace drubel {

const SyncStep kFilterModSyncTable[kFilterModSyncSteps] = {
    {0.0f, "Off", true},       {-1.0f, "Key", true},      {768.0f, "8 bars", false},
    {384.0f, "4 bars", false}, {192.0f, "2 bars", false}, {96.0f, "1 bar", false},
    {48.0f, "1/2", false},     {24.0f, "1/4", false},     {12.0f, "1/8", false},
    {6.0f, "1/16", false},     {3.0f, "1/32", false},     {1.5f, "1/64", true},
    {72.0f, "1/2.", false},    {36.0f, "1/4.", false},    {18.0f, "1/8.", false},
    {9.0f, "1/16.", false},    {4.5f, "1/32.", false},    {2.25f, "1/64.", true},
    {64.0f, "1/1t", false},    {32.0f, "1/2t", false},    {16.0f, "1/4t", false},
    {8.0f, "1/8t", false},     {4.0f, "1/16t", false},    {2.0f, "1/32t", false},
    {1.0f, "1/64t", false}};

const SyncStep kDelaySyncTable[kDelaySyncSteps] = {
    {0.0f, "Off", true},    {192.0f, "2 bars", false}, {96.0f, "1 bar", false},
    {48.0f, "1/2", false},  {24.0f, "1/4", false},     {12.0f, "1/8", false},
    {6.0f, "1/16", false},  {3.0f, "1/32", false},     {1.5f, "1/64", true},
    {72.0f, "1/2.", false}, {36.0f, "1/4.", false},    {18.0f, "1/8.", false},
    {9.0f, "1/16.", false}, {4.5f, "1/32.", false},    {2.25f, "1/64.", true},
    {64.0f, "1/1t", false}, {32.0f, "1/2t", false},    {16.0f, "1/4t", false},
    {8.0f, "1/8t", false},  {4.0f, "1/16t", false},    {2.0f, "1/32t", false},
    {1.0f, "1/64t", false}};

int syncStep(float value, int steps) {
    const int step =
        value > 0.0f && value < static_cast<float>(steps) ? static_cast<int>(value) : 0;
    return value >= static_cast<float>(steps) ? steps - 1 : step;
}

}  // namespace drubel
