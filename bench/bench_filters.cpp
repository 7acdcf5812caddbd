// Each registered filter on each device, at the layer size and at full HD,
// next to a plain copy of the same frame (the memory-bandwidth floor).
// A frame is what the viewer does per picture: upload, draw every pass, read back.
// The "x copy" column is a frame's time over a plain copy's, timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "support/fx_test_support.h"

namespace {
const std::pair<int, int> kSizes[] = {{531, 291}, {1920, 1080}};

void BM_Copy(benchmark::State& state) {
  TfxTestBitmap a = StructuredPicture(int(state.range(0)), int(state.range(1)));
  TfxTestBitmap b(a.W, a.H);
  for (auto _ : state) {
    std::memcpy(b.Px.data(), a.Px.data(), a.Px.size() * 4);
    benchmark::DoNotOptimize(b.Px.data());
  }
}

// Median of a few plain copies of a w x h frame, in ms.
double CopyMs(int w, int h) {
  TfxTestBitmap a(w, h, 0xFF336699u), b(w, h);
  std::vector<double> ms;
  for (int i = 0; i < 9; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.Px.data(), a.Px.data(), a.Px.size() * 4);
    benchmark::DoNotOptimize(b.Px.data());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void BM_Filter(benchmark::State& state, std::string device, std::string name) {
  if (!UseDevice(device)) {
    state.SkipWithError("device not available");
    return;
  }
  TfxTestBitmap input = StructuredPicture(int(state.range(0)), int(state.range(1)));
  TfxTestBitmap target = OtherStructuredPicture(input.W, input.H);
  auto filter = CreateFilterByName(name);
  filter->SetValue("Target", EncodeObject(fxObject(&target)));
  const TfxVariant in = EncodeObject(fxObject(&input));
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    filter->SetValue("Input", in);
    benchmark::DoNotOptimize(filter->GetValue("Output"));
  }
  const double frameMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
      double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["x copy"] = frameMs / CopyMs(input.W, input.H);
}
}  // namespace

int main(int argc, char** argv) {
  EnsureCatalogue();
  for (auto [w, h] : kSizes)
    benchmark::RegisterBenchmark("Copy", BM_Copy)->Args({w, h})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (const char* device : {"gl", "cpu"})
    for (const TfxFilterEntry& e : FilterRegistry()) {
      const std::string name = e.Class->FilterAttr().Name;
      for (auto [w, h] : kSizes)
        benchmark::RegisterBenchmark((name + "/" + device).c_str(), BM_Filter, device, name)
            ->Args({w, h})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()  // the GPU rasteriser works on threads of its own
            ->MinTime(0.2);
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ShaderDevice.reset();
  return 0;
}
