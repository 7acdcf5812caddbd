#include "shader/fx_shader_cpu.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "shader/fx_resources.h"

// ---------------------------------------------------------------------------
// Sampling

// ---------------------------------------------------------------------------
// A small pool that runs a row function over all rows of a pass.

namespace {
class TRowPool {
 public:
  TRowPool() {
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 1; i < n; ++i) FThreads.emplace_back([this] { Worker(); });
  }
  ~TRowPool() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
  }

  void Run(int rows, const std::function<void(int)>& body) {
    if (FThreads.empty() || rows < 8) {
      for (int y = 0; y < rows; ++y) body(y);
      return;
    }
    // One pass at a time: devices on two threads (the scene, a video export) share the pool.
    std::lock_guard<std::mutex> turn(FTurn);
    RunShared(rows, body);
  }

 private:
  void RunShared(int rows, const std::function<void(int)>& body) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FBody = &body;
      FRows = rows;
      FNextRow = 0;
      FBusy = int(FThreads.size());
      ++FGeneration;
    }
    FWake.notify_all();
    Work();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FBusy == 0; });
    FBody = nullptr;
  }

  void Work() {
    for (int y; (y = FNextRow.fetch_add(kChunk)) < FRows;)
      for (int r = y; r < std::min(y + kChunk, FRows); ++r) (*FBody)(r);
  }
  void Worker() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
        if (FQuit) return;
        seen = FGeneration;
      }
      Work();
      std::lock_guard<std::mutex> lock(FMutex);
      if (--FBusy == 0) FDone.notify_one();
    }
  }

  static constexpr int kChunk = 4;
  std::vector<std::thread> FThreads;
  std::mutex FTurn;
  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  const std::function<void(int)>* FBody = nullptr;
  int FRows = 0;
  std::atomic<int> FNextRow{0};
  int FBusy = 0;
  uint64_t FGeneration = 0;
  bool FQuit = false;
};

TRowPool& Pool() {
  static TRowPool pool;
  return pool;
}

void Resize(TfxCpuTexture& t, int w, int h) {
  if (t.W == w && t.H == h) return;
  t.W = w;
  t.H = h;
  t.Px.assign(size_t(w) * size_t(h), 0u);
}

// Copies an adapter's picture into a texture, optionally inside a one-texel
// transparent frame.
void Upload(TfxCpuTexture& t, TfxObject obj, TfxAdapterClass a, bool frame) {
  const int w = a->GetWidth(obj), h = a->GetHeight(obj);
  const int border = frame ? 1 : 0;
  if (t.W != w + 2 * border || t.H != h + 2 * border) {
    t.W = 0;  // force a cleared reallocation so the frame is zero
    Resize(t, w + 2 * border, h + 2 * border);
  }
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = a->GetScanline(obj, y);
    if (row)
      std::memcpy(&t.Px[size_t(y + border) * size_t(t.W) + border], row, size_t(w) * 4);
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Device

TfxShaderDeviceCPU::TfxShaderDeviceCPU(int width, int height) : TfxShaderDevice(width, height) {
  Resize(FSurface, width, height);
  Pool();  // start the workers now rather than on the first frame
}

TfxShaderDeviceCPU::~TfxShaderDeviceCPU() = default;

void TfxShaderDeviceCPU::ResizeDevice(int width, int height) {
  TfxShaderDevice::ResizeDevice(width, height);
  Resize(FSurface, width, height);
}

int TfxShaderDeviceCPU::CreateShader(const TfxProgramCode& code) {
  if (!code.CpuRow) return 0;
  const int h = FNextHandle++;
  FPrograms[h] = code.CpuRow;
  return h;
}

void TfxShaderDeviceCPU::DestroyShader(int shader) { FPrograms.erase(shader); }

void TfxShaderDeviceCPU::SetShader(int shader) {
  auto it = FPrograms.find(shader);
  FCurrent = it == FPrograms.end() ? nullptr : it->second;
}

void TfxShaderDeviceCPU::SetShaderParamF(int index, float x, float y, float z, float w) {
  if (index >= 0 && index < 16) FConst[index] = glsl::vec4f(x, y, z, w);
}

void TfxShaderDeviceCPU::BindInput(TfxObject input, TfxAdapterClass adapter, bool antiAlias) {
  Upload(FInputTex, input, adapter, antiAlias);
  FUnit0 = &FInputTex;
}

void TfxShaderDeviceCPU::BindChainedInput() {
  // The kept result survives only while the device size is unchanged.
  if (FKept.W != FWidth || FKept.H != FHeight) Resize(FKept, FWidth, FHeight);
  FUnit0 = &FKept;
}

void TfxShaderDeviceCPU::BindTarget(TfxObject target) {
  TfxAdapterClass a = FindAdapter(target);
  FHasTarget = a != nullptr;
  if (a) Upload(FTargetTex, target, a, false);
}

void TfxShaderDeviceCPU::BindInternal(const std::string& name) {
  if (name == FLoadedInternalName) return;
  FLoadedInternalName.clear();
  const TfxRawPicture pic = LoadRawPicture(name);
  Resize(FInternalTex, pic.Width, pic.Height);
  std::memcpy(FInternalTex.Px.data(), pic.Pixels, FInternalTex.Px.size() * 4);
  FLoadedInternalName = name;
  ++FInternalLoads;
}

void TfxShaderDeviceCPU::ClearSurface() { std::fill(FSurface.Px.begin(), FSurface.Px.end(), 0u); }

void TfxShaderDeviceCPU::DrawPass(bool antiAlias) {
  if (!FCurrent || !FUnit0) return;
  static const TfxCpuTexture kNone;
  TfxCpuPass pass;
  pass.Tex[0] = FUnit0;
  pass.Tex[1] = FHasTarget ? &FTargetTex : &kNone;
  pass.Tex[2] = FLoadedInternalName.empty() ? &kNone : &FInternalTex;
  std::copy(std::begin(FConst), std::end(FConst), std::begin(pass.C));
  pass.W = FWidth;
  pass.H = FHeight;
  if (antiAlias) {
    pass.UScale = float(FWidth) / float(FWidth + 2);
    pass.UOffset = 1.f / float(FWidth + 2);
    pass.VScale = float(FHeight) / float(FHeight + 2);
    pass.VOffset = 1.f / float(FHeight + 2);
  }
  pass.Out = FSurface.Px.data();
  const TfxCpuRowFn row = FCurrent;
  Pool().Run(FHeight, [&](int y) { row(pass, y); });
}

void TfxShaderDeviceCPU::PassResultToUnit0() {
  FPassTex = FSurface;
  FUnit0 = &FPassTex;
}

void TfxShaderDeviceCPU::KeepResult() { FKept = FSurface; }

void TfxShaderDeviceCPU::ReadBack(TfxObject output, TfxAdapterClass adapter) {
  adapter->BeginUpdate(output);
  for (int y = 0; y < FHeight; ++y) {
    uint32_t* row = adapter->GetScanline(output, y);
    if (row) std::memcpy(row, &FSurface.Px[size_t(y) * size_t(FWidth)], size_t(FWidth) * 4);
  }
  adapter->EndUpdate(output);
}

void TfxShaderDeviceCPU::EndProcess() {
  FHasTarget = false;
  FUnit0 = nullptr;
}
