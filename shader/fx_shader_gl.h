// OpenGL 3.3 core shader device. Headless it makes its own EGL context on the
// surfaceless platform; hosted, it runs on whatever context the host has made
// current (the viewer's, shared with its scene) and restores the host's state.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shader/fx_shader.h"

class TfxShaderDeviceCPU;

// True when a headless OpenGL 3.3 core context can be made and a program
// compiles on it. Answered once per process.
bool ProbeShaderDeviceGL();
// True when that context's renderer is a software rasterizer (llvmpipe,
// softpipe). Answered with the probe.
bool ProbedSoftwareRenderer();

// How the device feeds the rasterizer. A software rasterizer (llvmpipe,
// softpipe) stores 8-bit textures as R,G,B,A bytes and filters in code: there
// the device keeps pictures in memory order with the red and blue channels
// swapped by the sampler and by each program's output, so uploads and
// read-backs are plain copies, and fetches texels directly where a program
// samples at the pixel's own centre. Auto chooses by the renderer's name.
enum class TfxGLPaths { Auto, Plain, Software };

// A device on its own headless context; nullptr when none can be made.
std::unique_ptr<TfxShaderDevice> CreateShaderDeviceGL(int width, int height,
                                                      TfxGLPaths paths = TfxGLPaths::Auto);
// A device on a context the host makes: `makeCurrent` (called at the start of
// every device operation) makes that context current; without it, the context
// current at each call is used and must be the same one. The device restores
// the host's GL state after each call, not the current context: a host that
// keeps a separate context for the device switches back itself.
// nullptr when the context is not OpenGL 3.3 core.
std::unique_ptr<TfxShaderDevice> CreateShaderDeviceGLHosted(
    int width, int height, std::function<void()> makeCurrent = {});

class TfxShaderDeviceGL : public TfxShaderDevice {
 public:
  struct TContext;  // the headless EGL context, absent when hosted

  TfxShaderDeviceGL(int width, int height, std::unique_ptr<TContext> own,
                    std::function<void()> hostMakeCurrent = {},
                    TfxGLPaths paths = TfxGLPaths::Auto);
  ~TfxShaderDeviceGL() override;

  const char* DeviceName() const override { return "gl"; }
  void ResizeDevice(int width, int height) override;
  // Pictures past the context's texture or framebuffer size run on a CPU device
  // kept for that purpose, which gives the same pixels.
  void Process(TfxShaderFilter& filter, TfxObject input, TfxObject output, TfxObject target,
               TfxAdapterClass adapter) override;
  int CreateShader(const TfxProgramCode& code) override;
  void DestroyShader(int shader) override;
  void SetShader(int shader) override;
  void SetShaderParamF(int index, float x, float y, float z, float w) override;

  bool Usable() const { return FReady; }
  int InternalLoads() const { return FInternalLoads; }
  bool SoftwarePaths() const { return FSoftware; }
  // The largest side a texture or a render target may have here. LimitSize
  // lowers it (never raises it); the environment variable PIXOMIR_GL_MAX_SIZE
  // does the same at creation, so the fallback can be tried on small pictures.
  int MaxSize() const { return FMaxSize; }
  void LimitSize(int maxSide);
  // The texture holding the last result kept on the device (for a host that
  // draws it directly); 0 when none.
  unsigned KeptTexture() const;
  // Whether the device runs on a context its host made (textures then live in
  // the host's share group).
  bool Hosted() const { return FContext == nullptr; }
  // Hands the texture of the last kept result over to the caller, who owns it
  // from then on (top row first, premultiplied, sampled as RGBA). Its place is
  // taken by `spare` (an earlier result given back, spareWidth x spareHeight)
  // or by a new texture. The result is complete for every context of the share
  // group when this returns. 0 (and `spare` still the caller's) when no result
  // is kept here.
  unsigned TakeKeptTexture(unsigned spare, int spareWidth, int spareHeight);
  // Deletes a texture taken from the device.
  void ReleaseTexture(unsigned texture);

 protected:
  bool Ready() const override { return FReady; }
  void BeginProcess() override;
  void EndProcess() override;
  void BindInput(TfxObject input, TfxAdapterClass adapter, bool antiAlias) override;
  void BindChainedInput() override;
  void BindTarget(TfxObject target) override;
  void BindInternal(const std::string& name) override;
  void ClearSurface() override;
  void DrawPass(bool antiAlias) override;
  void PassResultToUnit0() override;
  void KeepResult() override;
  void ReadBack(TfxObject output, TfxAdapterClass adapter) override;

 private:
  struct TLinked {
    unsigned Id = 0;
    int ConstLoc = -1;
    int UvMapLoc = -1;
  };
  struct TProgram {
    std::string Name;
    // [0] samples as written; [m] fetches texture(TextureK, uv) at the pixel
    // for the units K in the bit mask m (software paths only, made when needed).
    TLinked Variant[4];
    bool Tried[4] = {true, false, false, false};
    unsigned FetchUnits = 0;  // units the source samples at uv as written
    std::string Source;       // kept while variants may still be made
    TfxCpuRowFn CpuRow = nullptr;
    int CpuHandle = 0;  // the same program on the fallback device, made when first needed
  };
  struct THostState;

  void MakeCurrent() const;
  void InitResources();
  void MakeSurfaces();
  bool Fits(const TfxShaderFilter& filter, TfxObject input, TfxObject output, TfxObject target,
            TfxAdapterClass adapter) const;
  void ProcessOnCpu(TfxShaderFilter& filter, TfxObject input, TfxObject output, TfxObject target,
                    TfxAdapterClass adapter);
  void ReleaseCpu();
  void MoveKeptInto(TfxObject picture, TfxAdapterClass adapter, bool valid);
  int CpuHandle(int shader);
  TLinked Build(const std::string& name, const char* glsl, unsigned fetchUnits) const;
  const TLinked& VariantFor(TProgram& prog, unsigned units);
  unsigned UnitsAtPixel(bool antiAlias) const;
  struct TUpload {
    unsigned Tex = 0;
    int W = 0, H = 0;
    uint64_t Version = 0;  // the picture's version the texture holds, 0 for none
  };
  void UploadPicture(TUpload& up, TfxObject obj, TfxAdapterClass a, bool frame);

  std::unique_ptr<TContext> FContext;
  std::function<void()> FHostMakeCurrent;
  std::unique_ptr<THostState> FHost;
  bool FReady = false;

  unsigned FVertexShader = 0, FVao = 0, FVbo = 0, FFbo = 0, FBlack = 0;
  unsigned FSurface[2] = {0, 0};
  int FSurfaceW = 0, FSurfaceH = 0;
  int FDrawInto = 0;        // index of the surface the next pass draws into
  int FKept = -1;           // surface holding a kept chain result, -1 for none
  unsigned FUnit0 = 0;
  int FUnit0W = 0, FUnit0H = 0;
  bool FSoftware = false;
  unsigned FPixelFormat = 0;  // the client order of uploads and read-backs
  TUpload FInput, FTarget;
  unsigned FInternalTex = 0;
  bool FHasTarget = false;
  std::string FLoadedInternalName;
  int FInternalLoads = 0;

  std::map<int, TProgram> FPrograms;
  int FNextHandle = 1;
  int FCurrent = 0;  // handle of the selected program
  float FConst[16][4] = {};

  int FMaxSize = 0;
  std::unique_ptr<TfxShaderDeviceCPU> FCpu;  // for pictures past FMaxSize
  TfxShaderDevice* FRoute = nullptr;         // FCpu while a filter runs on it
  bool FKeptOnCpu = false;                   // the last kept chain result is FCpu's
};
