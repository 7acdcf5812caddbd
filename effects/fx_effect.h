// What a catalogue module needs to declare its filters: the shader filter,
// the CPU kernel frame and GLSL's math in C++.
//
// A filter's pass program `Name` is two things with one meaning:
//   effects/glsl/Name.frag            the fragment program (OpenGL device)
//   template <class T> vec4<T> NameKernel(const TfxFrag<T>&)   (CPU device)
// FX_PROGRAM(Name) pairs them for TfxShaderFilter::CreatePass.
#pragma once

#include "shader/fx_glsl_math.h"
#include "shader/fx_shader.h"
#include "shader/fx_shader_cpu.h"

#define FX_PROGRAM(Name) \
  TfxProgramCode { #Name, FindGlslSource(#Name), &CpuRow<&Name##Kernel<float>> }
