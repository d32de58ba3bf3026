// The short label printed under each control on the panel picture: the parameter names are
// too long for 38-pixel knobs. Indices are parameter descriptor numbers.
#pragma once

struct Label {
    int descriptor;
    const char* text;
};

constexpr Label kLabels[] = {
    {2, "PITCH"},    {3, "ENV"},      {4, "VEL"},      {6, "FM"},       {7, "ENV"},
    {8, "VEL"},      {13, "PITCH"},   {14, "ENV"},     {15, "VEL"},     {19, "CRK SPD"},
    {20, "CRK LEN"}, {21, "OSC 1"},   {22, "RING"},    {23, "OSC 2"},   {24, "ENV"},
    {25, "VEL"},     {27, "CRACK"},   {31, "CUTOFF"},  {32, "RESO"},    {33, "DRIVE"},
    {34, "ENV"},     {35, "VEL"},     {38, "LFO SPD"}, {39, "LFO DEP"}, {43, "VOLUME"},
    {44, "VEL"},     {45, "PAN"},     {46, "DELAY"},   {50, "ATTACK"},  {51, "DECAY"},
    {52, "SHAPE"},   {53, "RELEASE"}, {56, "ATTACK"},  {57, "DECAY"},   {58, "SHAPE"},
    {59, "RELEASE"}, {87, "TIME"},    {89, "FEEDBK"},  {90, "SPREAD"},  {91, "MOD SPD"},
    {92, "MOD DEP"}, {93, "LO CUT"},  {94, "HI CUT"},
};
