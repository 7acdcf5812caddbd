/*
 * Implements the CPU shader device, which runs each pass's row function over the surface rows on
 * one worker pool shared by the whole process. Textures are built from adapter pictures: read in
 * place where the rows are contiguous, otherwise copied, inside a one-texel border when
 * anti-aliasing. The Bind steps fill the texture units. DrawPass packs the units and the 16
 * constants into a TfxCpuPass and hands it to the pool. PassResultToUnit0, KeepResult and ReadBack
 * then take the surface. ClearSurface only marks the surface dirty, and FinishSurface zeroes it
 * before any consumer reads it if no pass has run since.
 */
#include "shader/fx_shader_cpu.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "shader/fx_lane_rows.h"
#include "shader/fx_resources.h"

// ---------------------------------------------------------------------------
// Sampling

// ---------------------------------------------------------------------------
// A small pool that runs a row function over all rows of a pass.

namespace {
// One instance serves every CPU device in the process (see Pool). The calling thread works as
// well, so the pool starts one worker fewer than the hardware thread count.
class TRowPool {
 public:
  TRowPool() {
    // hardware_concurrency may report 0, and max keeps at least 1. With n == 1 no worker starts
    // and every pass runs on the caller.
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 1; i < n; ++i) FThreads.emplace_back([this] { Worker(); });
  }
  // FQuit is set under the mutex so that a worker between its predicate check and its wait cannot
  // miss the wake-up; every worker is then joined.
  ~TRowPool() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
  }

  // Passes under 8 rows, and any pass when there are no workers, run on the calling thread, which
  // skips the hand-off.
  void Run(const TfxCpuPass& pass, TfxCpuRowFn row) {
    const int rows = pass.H;
    if (FThreads.empty() || rows < 8) {
      for (int y = 0; y < rows; ++y) row(pass, y);
      return;
    }
    // One pass at a time: devices on two threads (the scene, a video export) share the pool.
    std::lock_guard<std::mutex> turn(FTurn);
    RunShared(pass, row);
  }

 private:
  // The pass is published under FMutex, and the FGeneration bump is what lets each worker start it
  // once. FBusy counts the workers that must report back before the pass, which lives on the
  // caller's stack, may go out of scope.
  void RunShared(const TfxCpuPass& pass, TfxCpuRowFn row) {
    const int rows = pass.H;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FPass = &pass;
      FRow = row;
      FRows = rows;
      FNextRow = 0;
      FBusy = int(FThreads.size());
      ++FGeneration;
    }
    FWake.notify_all();
    // The caller claims chunks too, then waits until every worker has left Work, so no worker
    // still reads FPass or writes Out after Run returns.
    Work();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FBusy == 0; });
    FPass = nullptr;
  }

  // Rows are claimed kChunk at a time through the atomic counter. With 10 rows the claims return
  // 0, 4, 8 and then 12, which ends the loop, and the chunk at 8 runs rows 8 and 9 only. Each row
  // goes to exactly one thread, so the threads write disjoint output rows.
  void Work() {
    for (int y; (y = FNextRow.fetch_add(kChunk)) < FRows;)
      for (int r = y; r < std::min(y + kChunk, FRows); ++r) FRow(*FPass, r);
  }
  // seen holds the last generation this worker ran, so a spurious wake-up or a stale notify does
  // not run a finished pass again.
  void Worker() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
        // Quit takes precedence over a new generation.
        if (FQuit) return;
        seen = FGeneration;
      }
      Work();
      std::lock_guard<std::mutex> lock(FMutex);
      // The last worker to finish wakes the caller waiting in RunShared. The decrement happens
      // under FMutex so that it pairs with that wait's predicate.
      if (--FBusy == 0) FDone.notify_one();
    }
  }

  static constexpr int kChunk = 4;
  std::vector<std::thread> FThreads;
  // FTurn serialises whole passes between callers; FMutex guards the published pass fields, FBusy,
  // FGeneration and FQuit.
  std::mutex FTurn;
  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  const TfxCpuPass* FPass = nullptr;
  TfxCpuRowFn FRow = nullptr;
  int FRows = 0;
  std::atomic<int> FNextRow{0};
  int FBusy = 0;
  uint64_t FGeneration = 0;
  bool FQuit = false;
};

// A function-local static is built on first use in a thread-safe way, and its destructor joins the
// workers at exit.
TRowPool& Pool() {
  static TRowPool pool;
  return pool;
}

// Reallocates and zeroes only on a size change; a call with the same size leaves the pixels as
// they are.
void Resize(TfxCpuTexture& t, int w, int h) {
  if (t.W == w && t.H == h) return;
  t.W = w;
  t.H = h;
  t.Px.assign(size_t(w) * size_t(h), 0u);
}

// The adapter's rows where they lie end to end in one block, else nullptr.
const uint32_t* ContiguousRows(TfxObject obj, TfxAdapterClass a, int w, int h) {
  // Every row's address is checked against first + y*w: for w = 100, row 3 must start 300 words
  // after row 0. An empty size or a null first row gives nullptr, so Upload copies instead.
  const uint32_t* first = w > 0 && h > 0 ? a->GetScanline(obj, 0) : nullptr;
  if (!first) return nullptr;
  for (int y = 1; y < h; ++y)
    if (a->GetScanline(obj, y) != first + size_t(y) * size_t(w)) return nullptr;
  return first;
}

// Makes a texture of an adapter's picture: read in place where it can be,
// otherwise copied, optionally inside a one-texel transparent frame.
void Upload(TfxCpuTexture& t, TfxObject obj, TfxAdapterClass a, bool frame) {
  const int w = a->GetWidth(obj), h = a->GetHeight(obj);
  const int border = frame ? 1 : 0;
  // A framed texture always needs a copy, since its border is not in the picture's memory. An
  // unframed contiguous picture is used through View, with Px emptied.
  t.View = frame ? nullptr : ContiguousRows(obj, a, w, h);
  if (t.View) {
    t.W = w, t.H = h;
    t.Px.clear();
    return;
  }
  // Also reallocates when Px does not match W×H, which is the case after the texture was last a
  // View (Px cleared, W and H set).
  if (t.W != w + 2 * border || t.H != h + 2 * border ||
      t.Px.size() != size_t(t.W) * size_t(t.H)) {
    t.W = 0;  // force a cleared reallocation so the frame is zero
    Resize(t, w + 2 * border, h + 2 * border);
  }
  // Rows land offset by the border: with the frame, picture row 0 goes to texture row 1 at column
  // 1. A null scanline leaves that row as it was.
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = a->GetScanline(obj, y);
    if (row)
      std::memcpy(&t.Px[size_t(y + border) * size_t(t.W) + border], row, size_t(w) * 4);
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Device

namespace {
// Lanes stay on unless the variable is set to exactly "0".
bool LanesWanted() {
  const char* v = std::getenv("PIXOMIR_CPU_SIMD");
  return !v || std::strcmp(v, "0") != 0;
}
}  // namespace

TfxShaderDeviceCPU::TfxShaderDeviceCPU(int width, int height)
    : TfxShaderDevice(width, height), FUseLanes(LanesWanted()) {
  // The surface starts at the device size, zeroed.
  Resize(FSurface, width, height);
  Pool();  // start the workers now rather than on the first frame
}

TfxShaderDeviceCPU::~TfxShaderDeviceCPU() = default;

void TfxShaderDeviceCPU::ResizeDevice(int width, int height) {
  TfxShaderDevice::ResizeDevice(width, height);
  Resize(FSurface, width, height);
}

// Handles come from a counter starting at 1, so 0 stays free to mean failure. A program without a
// row function cannot run here. SetShader falls back to Scalar when the Lanes entry is null.
int TfxShaderDeviceCPU::CreateShader(const TfxProgramCode& code) {
  if (!code.CpuRow) return 0;
  const int h = FNextHandle++;
  FPrograms[h] = {code.CpuRow, LaneRowFor(code.CpuRow)};
  return h;
}

void TfxShaderDeviceCPU::DestroyShader(int shader) { FPrograms.erase(shader); }

// An unknown handle, 0 included, clears FCurrent; DrawPass then draws nothing and the surface
// stays dirty.
void TfxShaderDeviceCPU::SetShader(int shader) {
  auto it = FPrograms.find(shader);
  if (it == FPrograms.end())
    FCurrent = nullptr;
  else
    FCurrent = FUseLanes && it->second.Lanes ? it->second.Lanes : it->second.Scalar;
}

void TfxShaderDeviceCPU::SetShaderParamF(int index, float x, float y, float z, float w) {
  // Indices outside 0..15 are ignored, matching the 16 entries of FConst and TfxCpuPass::C.
  if (index >= 0 && index < 16) FConst[index] = glsl::vec4f(x, y, z, w);
}

// With antiAlias the input gets a transparent one-texel frame, making it W+2 by H+2, and DrawPass
// maps uv into its interior.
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
  // A target without a known adapter leaves FHasTarget false, so unit 1 reads the empty texture.
  TfxAdapterClass a = FindAdapter(target);
  FHasTarget = a != nullptr;
  if (a) Upload(FTargetTex, target, a, false);
}

void TfxShaderDeviceCPU::BindInternal(const std::string& name) {
  // The texture is cached by name, and FInternalLoads counts real loads only. The name is cleared
  // before loading, so a throw from LoadRawPicture leaves no stale name over a half-replaced
  // texture.
  if (name == FLoadedInternalName) return;
  FLoadedInternalName.clear();
  const TfxRawPicture pic = LoadRawPicture(name);
  Resize(FInternalTex, pic.Width, pic.Height);
  std::memcpy(FInternalTex.Px.data(), pic.Pixels, FInternalTex.Px.size() * 4);
  FLoadedInternalName = name;
  ++FInternalLoads;
}

// A pass writes every pixel, so the clear is done only where none ran.
void TfxShaderDeviceCPU::ClearSurface() { FSurfaceDirty = true; }

void TfxShaderDeviceCPU::FinishSurface() {
  if (FSurfaceDirty) std::fill(FSurface.Px.begin(), FSurface.Px.end(), 0u);
  FSurfaceDirty = false;
}

// With no program or no input nothing runs; the surface stays dirty and is zeroed on the next
// FinishSurface.
void TfxShaderDeviceCPU::DrawPass(bool antiAlias) {
  if (!FCurrent || !FUnit0) return;
  static const TfxCpuTexture kNone;
  TfxCpuPass pass;
  pass.Tex[0] = FUnit0;
  // A missing target or internal picture maps to a static empty texture, which SampleTexture reads
  // as transparent black.
  pass.Tex[1] = FHasTarget ? &FTargetTex : &kNone;
  pass.Tex[2] = FLoadedInternalName.empty() ? &kNone : &FInternalTex;
  std::copy(std::begin(FConst), std::end(FConst), std::begin(pass.C));
  pass.W = FWidth;
  pass.H = FHeight;
  // uv maps pixel centres into the framed interior. For W = 100, UScale = 100/102 and UOffset =
  // 1/102, so pixel 0's centre at 0.005 becomes 1.5/102, the centre of texel 1, the first interior
  // texel.
  if (antiAlias) {
    pass.UScale = float(FWidth) / float(FWidth + 2);
    pass.UOffset = 1.f / float(FWidth + 2);
    pass.VScale = float(FHeight) / float(FHeight + 2);
    pass.VOffset = 1.f / float(FHeight + 2);
  }
  const int border = antiAlias ? 1 : 0;
  // Centred holds the texel offset of a texture that lies on the output grid: the border for the
  // framed input, 0 for a same-size texture. It is -1 otherwise, and kernels then use filtered
  // sampling.
  for (int i = 0; i < 3; ++i)
    pass.Centred[i] = pass.Tex[i]->W == FWidth + 2 * border &&
                              pass.Tex[i]->H == FHeight + 2 * border
                          ? border
                          : -1;
  pass.Out = FSurface.Px.data();
  Pool().Run(pass, FCurrent);
  // The pass wrote every pixel, so the pending clear is dropped.
  FSurfaceDirty = false;
}

void TfxShaderDeviceCPU::PassResultToUnit0() {
  FinishSurface();
  // The next pass writes the whole surface, so the two swap rather than copy.
  std::swap(FPassTex, FSurface);
  // FPassTex may have had another size, or be empty before the first pass. Resize zeroes it in
  // that case; otherwise its old pixels stay until the next pass overwrites them.
  if (FSurface.W != FWidth || FSurface.H != FHeight) Resize(FSurface, FWidth, FHeight);
  FUnit0 = &FPassTex;
}

// This is a copy, not a swap: the surface stays valid for ReadBack or further passes, while FKept
// feeds the next chained filter through BindChainedInput.
void TfxShaderDeviceCPU::KeepResult() {
  FinishSurface();
  FKept = FSurface;
}

// Copies FHeight rows of FWidth words each; a null scanline skips that row.
void TfxShaderDeviceCPU::ReadBack(TfxObject output, TfxAdapterClass adapter) {
  FinishSurface();
  adapter->BeginUpdate(output);
  for (int y = 0; y < FHeight; ++y) {
    uint32_t* row = adapter->GetScanline(output, y);
    if (row) std::memcpy(row, &FSurface.Px[size_t(y) * size_t(FWidth)], size_t(FWidth) * 4);
  }
  adapter->EndUpdate(output);
}

// Drops the target and unit 0 bindings so that a DrawPass without fresh binds draws nothing. The
// uploaded textures and the internal picture stay cached.
void TfxShaderDeviceCPU::EndProcess() {
  FHasTarget = false;
  FUnit0 = nullptr;
}
