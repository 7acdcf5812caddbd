// Shader execution: the shader filter (passes, binding of values to program
// constants, lazy Apply with chaining) and the contract of the one shader device.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/fx_core.h"

struct TfxCpuPass;

// A pass's program in both forms: GLSL fragment text for the OpenGL device and
// a row function (a C++ kernel) for the CPU device. Each device uses its own.
using TfxCpuRowFn = void (*)(const TfxCpuPass& pass, int y);

struct TfxProgramCode {
  const char* Name;   // the GLSL file's base name, also used in log lines
  const char* Glsl;   // the whole fragment program source
  TfxCpuRowFn CpuRow;
};

// The program body embedded at build time from effects/glsl/<Name>.frag; nullptr
// when unknown. The catalogue puts each effect's generated preamble before it.
const char* FindGlslSource(const std::string& name);

class TfxShaderFilter;

class TfxShaderDevice {
 public:
  TfxShaderDevice(int width, int height) : FWidth(width), FHeight(height) {}
  virtual ~TfxShaderDevice() = default;

  virtual const char* DeviceName() const = 0;
  virtual void ResizeDevice(int width, int height);
  // Runs every pass of the filter and delivers the result (the processing contract).
  virtual void Process(TfxShaderFilter& filter, TfxObject input, TfxObject output, TfxObject target,
                       TfxAdapterClass adapter);
  virtual int CreateShader(const TfxProgramCode& code) = 0;  // 0 on failure
  virtual void DestroyShader(int shader) = 0;
  virtual void SetShader(int shader) = 0;
  virtual void SetShaderParamF(int index, float x, float y, float z, float w) = 0;
  virtual void SetShaderParamT(int /*index*/, TfxObject /*tex*/) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 protected:
  // Steps of Process that each device implements. Return false when a device
  // cannot run at all (Process then leaves the output as it is).
  virtual bool Ready() const { return true; }
  virtual void BeginProcess() {}
  virtual void EndProcess() {}
  virtual void BindInput(TfxObject input, TfxAdapterClass adapter, bool antiAlias) = 0;
  virtual void BindChainedInput() = 0;
  virtual void BindTarget(TfxObject target) = 0;
  virtual void BindInternal(const std::string& name) = 0;  // throws EfxResNotFound
  virtual void ClearSurface() = 0;
  virtual void DrawPass(bool antiAlias) = 0;
  virtual void PassResultToUnit0() = 0;
  virtual void KeepResult() = 0;
  virtual void ReadBack(TfxObject output, TfxAdapterClass adapter) = 0;

  int FWidth;
  int FHeight;
};

// The device instance (made and chosen in fx_devices.h). It is per thread: an
// OpenGL context is current on one thread only, so a thread that renders
// besides the user interface (a video export) makes a device of its own.
extern thread_local std::unique_ptr<TfxShaderDevice> ShaderDevice;

class TfxShaderFilter : public TfxFilter {
  friend class TfxShaderDevice;

 public:
  static constexpr int kMaxPasses = 10;

  explicit TfxShaderFilter(const TfxFilterRec& attr);
  ~TfxShaderFilter() override;

  void Apply() override;
  virtual void CalcOutputSize(int& width, int& height);
  // Selects the program of pass FPass and loads its constants.
  virtual void PreparePass();

  int Pass() const { return FPass; }
  int PassCount() const { return FPassCount; }
  bool AntiAlias() const { return FAntiAlise; }
  bool NoCopyForOutput() const { return FNoCopyForOutput; }
  // Keeps the next result on the device instead of delivering it into Output
  // (for a host that draws it there); the chain sets it for its predecessors.
  void SetNoCopyForOutput(bool on) { FNoCopyForOutput = on; }
  const std::string& NeedInternalSecondTex() const { return FNeedInternalSecondTex; }
  int ShaderHandle(int pass) const { return FShaders[pass]; }

 protected:
  // Creates the program of the given pass (1-based) on the current device.
  void CreatePass(int pass, const TfxProgramCode& code);
  // The default binding rule: value i goes to constant register i.
  void BindValues();

  std::string FNeedInternalSecondTex;
  bool FNoCopyForOutput = false;
  bool FAntiAlise = false;
  std::array<int, kMaxPasses + 1> FShaders{};  // index 1..kMaxPasses
  TfxShaderDevice* FDevice = nullptr;  // the device that made FShaders; not owned
  int FPass = 0;
  int FPassCount = 1;
};
