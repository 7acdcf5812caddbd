// What a catalogue module needs to declare its effects: the declaration, the
// CPU kernel frame and GLSL's math in C++.
//
// A pass program `Name` is two things with one meaning:
//   effects/glsl/Name.frag            the fragment program body (OpenGL device)
//   template <class T> vec4<T> NameKernel(const TfxFrag<T>&)   (CPU device)
// FX_PROGRAM(Name) pairs them for a declaration's Passes.
#pragma once

#include "effects/fx_catalogue.h"
#include "shader/fx_glsl_math.h"
#include "shader/fx_shader.h"
#include "shader/fx_shader_cpu.h"

#define FX_PROGRAM(Name) \
  TfxProgramCode { #Name, FindGlslSource(#Name), &CpuRow < &Name##Kernel < float>> }
