// Each registered filter on each device, at the layer size and at full HD,
// next to a plain copy of the same frame (the memory-bandwidth floor).
// A frame is what the viewer does per picture: upload, draw every pass, read back.
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
    filter->SetValue("Input", in);
    benchmark::DoNotOptimize(filter->GetValue("Output"));
  }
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
