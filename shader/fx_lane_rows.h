// Kernels on SIMD lane groups: the CPU device runs a kernel's row on vectors of
// pixels where the processor and the kernel allow it.
#pragma once

#include "shader/fx_shader.h"

// The row function that runs the same kernel as `scalar` (a CpuRow of a
// catalogue kernel) on SIMD lanes of this processor; nullptr where there is none.
TfxCpuRowFn LaneRowFor(TfxCpuRowFn scalar);
// The instruction set the lane rows run with ("AVX2"), and their lane count.
const char* LaneTargetName();
int LaneCount();
