// Our effects next to the nearest OpenCV operation, side by side in one run:
// each round times every contender once, so load from elsewhere falls on all
// alike; the table shows medians. Ours is a whole frame as the viewer makes
// it (upload, every pass, read-back); the rasterizer's floor is the same frame
// through a pass that only copies, and the copy is a plain copy of the frame.
//
//   bench_vs_opencv [--rounds N] [--devices gl,gl-plain,cpu,cpu-scalar] [--only NAME,...]
//
// gl-plain is the OpenGL device without its software-rasterizer paths (what it
// does on a GPU), for comparison on the same rasterizer; cpu-scalar is the CPU
// device with its float kernels only (no SIMD lanes).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "shader/fx_lane_rows.h"
#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {

using TClock = std::chrono::steady_clock;

// Wall time of one call on the steady clock, in milliseconds as a double, so frames shorter than a
// millisecond keep their fraction.
double Milliseconds(const std::function<void()>& body) {
  const auto t0 = TClock::now();
  body();
  return std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
}

// Taken by value so the sort leaves the caller's samples in order; element size/2 is the 6th of 11
// for the default rounds and the upper middle value for an even count. No samples gives NaN,
// printed as nan.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Empty items are dropped, so "gl,,cpu" or a trailing comma gives only the named entries.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// A pass that only copies its input: the floor of a frame on a device.
class TPassThrough : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TPassThrough";
  // Given no values of its own, so the filter has only Input and Output; the Target that TOurs
  // sets is an unknown name, which SetValue ignores.
  TPassThrough() : TfxShaderFilter(MakeFilterRec("PassThrough", "", {})) {
    static const TfxProgramCode kCopy{"PassThrough",
                                      "#version 330 core\nin vec2 uv;\nuniform sampler2D Texture0;\n"
                                      "out vec4 fragColor;\n"
                                      "void main() { fragColor = texture(Texture0, uv); }\n",
                                      nullptr};
    CreatePass(1, kCopy);
  }
};

// The label keys every result map and names each table column.
struct TDevice {
  std::string Label;
  std::unique_ptr<TfxShaderDevice> Device;
};

// Runs `body` with the device as the process's device.
template <class F>
void With(TDevice& d, F body) {
  // The first swap makes this device the process's device for the body; the second hands it back,
  // so each TDevice owns its device between calls and ShaderDevice gets back what it held.
  std::swap(d.Device, ShaderDevice);
  body();
  std::swap(d.Device, ShaderDevice);
}

// One frame of a filter made on one device.
class TOurs {
 public:
  TOurs(TDevice& d, const std::string& name, TfxTestBitmap& in, TfxTestBitmap& target) : FDevice(d) {
    With(d, [&] {
      // Made inside With so ShaderDevice is this device during construction; "PassThrough" is
      // built directly, any other name goes through the filter registry.
      FFilter = name == "PassThrough" ? std::make_unique<TPassThrough>() : CreateFilterByName(name);
      FFilter->SetValue("Target", EncodeObject(fxObject(&target)));
    });
    // Encoded once, outside With, since it does not involve the device; encoding the same bitmap
    // again would give the same identity anyway.
    FIn = EncodeObject(fxObject(&in));
  }
  ~TOurs() {
    // The filter is released with its own device current, as it was created.
    With(FDevice, [&] { FFilter.reset(); });
  }
  void Frame() {
    With(FDevice, [&] {
      // SetValue marks the filter modified although the string is unchanged, so GetValue("Output")
      // runs Apply again; otherwise every frame after the first would return the stored output and
      // time nothing.
      FFilter->SetValue("Input", FIn);  // as a new frame arrives: upload, draw, read back
      FOut = DecodeObject(FFilter->GetValue("Output")).As<TfxTestBitmap>();
    });
  }
  // Null before the first Frame, or when the filter gave no output.
  const TfxTestBitmap* Output() const { return FOut; }

 private:
  TDevice& FDevice;
  std::unique_ptr<TfxFilter> FFilter;
  TfxVariant FIn;
  const TfxTestBitmap* FOut = nullptr;
};

// A contender that gives other pixels than the first device is no comparison.
void CheckSame(const std::string& effect, const std::vector<TDevice>& devices,
               const std::vector<std::unique_ptr<TOurs>>& ours) {
  // Device 0 is the reference for all others, so the order given to --devices decides who is
  // judged against whom.
  for (size_t k = 1; k < ours.size(); ++k) {
    const TfxTestBitmap *a = ours[0]->Output(), *b = ours[k]->Output();
    // When either output is missing, a fixed diff labelled "no output" takes the comparison's
    // place.
    const TfxDiff d = a && b ? ComparePictures(*a, *b, 3) : TfxDiff{255, 1, "no output"};
    // Warns without stopping the run when more than 2% of the pixels differ; a ShareOver of 0.05
    // prints as 5.0%.
    if (d.ShareOver > 0.02)
      std::fprintf(stderr, "%s: %s differs from %s on %.1f%% of the pixels (%s)\n", effect.c_str(),
                   devices[k].Label.c_str(), devices[0].Label.c_str(), d.ShareOver * 100,
                   d.Worst.c_str());
  }
}

// Effect is the registry name that keys every result map; Run gets the input, the second picture
// (used only by the transition) and an output Mat reused across rounds.
struct TPeer {
  const char* Effect;
  const char* Operation;
  std::function<void(const cv::Mat& src, const cv::Mat& target, cv::Mat& dst)> Run;
};

// Swirl's maps at the effect's defaults (centre in the middle, strength 10),
// made once as a caller of remap would.
struct TSwirlMaps {
  cv::Mat X, Y;
  explicit TSwirlMaps(cv::Size s) : X(s, CV_32FC1), Y(s, CV_32FC1) {
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        // Pixel centres normalised to -0.5..0.5 about the middle; the angle grows by 10 times the
        // distance from the centre, then the point is scaled back to pixels with remap's
        // centre-at-integer convention (hence the -0.5).
        const float u = (x + 0.5f) / s.width - 0.5f, v = (y + 0.5f) / s.height - 0.5f;
        const float d = std::sqrt(u * u + v * v), t = std::atan2(v, u) + 10 * d;
        X.at<float>(y, x) = (0.5f + d * std::cos(t)) * s.width - 0.5f;
        Y.at<float>(y, x) = (0.5f + d * std::sin(t)) * s.height - 0.5f;
      }
  }
};

std::vector<TPeer> Peers() {
  return {
      {"Invert", "bitwise_not", [](auto& s, auto&, auto& d) { cv::bitwise_not(s, d); }},
      {"Monochrome", "cvtColor to grey and back",
       [](auto& s, auto&, auto& d) {
         cv::Mat grey;
         // Two conversions, since the grey image has one channel and the effect's output has four.
         cv::cvtColor(s, grey, cv::COLOR_BGRA2GRAY);
         cv::cvtColor(grey, d, cv::COLOR_GRAY2BGRA);
       }},
      {"Contrast", "convertScaleAbs", [](auto& s, auto&, auto& d) { cv::convertScaleAbs(s, d, 1.5, 0); }},
      {"Sepia", "transform, 4x4 matrix",
       [](auto& s, auto&, auto& d) {
         // The zero fourth column and the last row (0, 0, 0, 1) keep alpha as it is and out of the
         // colour channels.
         static const cv::Matx44f m(0.131f, 0.534f, 0.272f, 0, 0.168f, 0.686f, 0.349f, 0, 0.189f,
                                    0.769f, 0.393f, 0, 0, 0, 0, 1);
         cv::transform(s, d, m);
       }},
      {"Emboss", "filter2D 3x3",
       [](auto& s, auto&, auto& d) {
         static const cv::Matx33f k(-1, -1, 0, -1, 1, 1, 0, 1, 1);
         // Depth -1 keeps the source's 8-bit depth, so results saturate to 0..255.
         cv::filter2D(s, d, -1, k);
       }},
      {"GaussianBlur", "sepFilter2D, 19+19 taps",
       [](auto& s, auto&, auto& d) {
         // Built once; the same column kernel is applied along both axes.
         static const cv::Mat k = cv::getGaussianKernel(19, 4.0, CV_32F);
         cv::sepFilter2D(s, d, -1, k, k);
       }},
      {"Swirl", "remap, maps precomputed",
       [](auto& s, auto&, auto& d) {
         static std::map<int, TSwirlMaps> maps;
         // One pair of maps per frame size, built in the first call, a warm-up round whose time is
         // dropped. The key packs both sides: 1920x1080 gives 192001080.
         auto it = maps.try_emplace(s.cols * 100000 + s.rows, s.size()).first;
         cv::remap(s, d, it->second.X, it->second.Y, cv::INTER_LINEAR);
       }},
      {"AffineTransform", "warpAffine",
       [](auto& s, auto&, auto& d) {
         // An identity matrix, so the work timed is the warp itself.
         static const cv::Matx23f m(1, 0, 0, 0, 1, 0);  // the effect's defaults: no turn, scale 1
         cv::warpAffine(s, d, m, s.size(), cv::INTER_LINEAR);
       }},
      {"FadeTransition", "addWeighted",
       [](auto& s, auto& t, auto& d) { cv::addWeighted(s, 0.7, t, 0.3, 0, d); }},
      {"Pixellate", "resize area + nearest",
       [](auto& s, auto&, auto& d) {
         cv::Mat small;
         // INTER_AREA averages each block to one of 25x25 pixels, and the nearest-neighbour resize
         // spreads each back over its block: 25 blocks a side at any frame size.
         cv::resize(s, small, cv::Size(25, 25), 0, 0, cv::INTER_AREA);
         cv::resize(small, d, s.size(), 0, 0, cv::INTER_NEAREST);
       }},
  };
}

struct TOptions {
  int Rounds = 11;
  std::vector<std::string> Devices{"gl-plain", "gl", "cpu"};
  std::vector<std::string> Only;
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  // Read as flag-value pairs: a last flag with no value is ignored, and an unknown flag still
  // consumes the word after it.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    // atoi gives 0 for text that is not a number, so anything below 1 becomes one round.
    if (k == "--rounds") o.Rounds = std::max(1, std::atoi(v.c_str()));
    if (k == "--devices") o.Devices = Split(v);
    if (k == "--only") o.Only = Split(v);
  }
  return o;
}

// A prefix match, so "cpu" and "cpu-scalar" both count: they get no floor and are measured against
// the plain copy.
bool IsCpu(const std::string& label) { return label.rfind("cpu", 0) == 0; }

std::vector<TDevice> MakeDevices(const std::vector<std::string>& labels) {
  std::vector<TDevice> out;
  for (const std::string& l : labels) {
    std::unique_ptr<TfxShaderDevice> d;
    if (l == "cpu" || l == "cpu-scalar") {
      auto cpu = std::make_unique<TfxShaderDeviceCPU>(64, 64);
      // Lanes stay on for "cpu" only; "cpu-scalar" runs the float kernels.
      cpu->UseLanes(l == "cpu");
      d = std::move(cpu);
    }
    // Tried only when the probe says OpenGL is available; the two labels differ only in the paths
    // argument.
    if ((l == "gl" || l == "gl-plain") && ProbeShaderDeviceGL())
      d = CreateShaderDeviceGL(64, 64, l == "gl" ? TfxGLPaths::Auto : TfxGLPaths::Plain);
    // Devices that could not be made are reported and left out, so the list may be shorter than
    // the labels and later loops work only on what exists.
    if (d) out.push_back({l, std::move(d)});
    else std::fprintf(stderr, "no %s device here\n", l.c_str());
  }
  return out;
}

// Medians of one size: per device the pass-through and each effect, per effect the peer.
struct TSizeResult {
  std::map<std::string, double> Floor;                          // device -> ms
  std::map<std::string, std::map<std::string, double>> Effect;  // effect -> device -> ms
  std::map<std::string, double> Peer;                           // effect -> ms
  // Median time of a memcpy of the input frame.
  double Copy = 0;
};

TSizeResult MeasureSize(int w, int h, std::vector<TDevice>& devices,
                        const std::vector<TPeer>& peers, int rounds) {
  TfxTestBitmap in = StructuredPicture(w, h), target = OtherStructuredPicture(w, h);
  TfxTestBitmap copy(w, h);
  // These Mats wrap the bitmaps' pixel memory without copying, so OpenCV reads the same pixels as
  // the filters.
  const cv::Mat src(h, w, CV_8UC4, in.Px.data()), tgt(h, w, CV_8UC4, target.Px.data());
  cv::Mat dst(h, w, CV_8UC4);
  TSizeResult r;

  std::vector<double> copies;
  auto timeRounds = [&](const std::function<void(int)>& round) {
    // Runs rounds+2 times with i from -2; callers drop samples for negative i, so 11 rounds make
    // 13 runs and keep 11.
    for (int i = -2; i < rounds; ++i) round(i);  // two rounds to warm up
  };
  {  // the floors and the copy, interleaved
    std::vector<std::unique_ptr<TOurs>> pass;
    for (TDevice& d : devices)
      pass.push_back(IsCpu(d.Label) ? nullptr : std::make_unique<TOurs>(d, "PassThrough", in, target));
    std::map<std::string, std::vector<double>> t;
    timeRounds([&](int i) {
      const double c = Milliseconds([&] { std::memcpy(copy.Px.data(), in.Px.data(), in.Px.size() * 4); });
      if (i >= 0) copies.push_back(c);
      // In each round the copy runs first, then each floor in device order, so a load spike falls
      // on every contender of that round.
      for (size_t k = 0; k < devices.size(); ++k)
        if (pass[k]) {
          const double ms = Milliseconds([&] { pass[k]->Frame(); });
          if (i >= 0) t[devices[k].Label].push_back(ms);
        }
    });
    for (auto& [label, v] : t) r.Floor[label] = Median(v);
  }
  r.Copy = Median(copies);

  for (const TPeer& p : peers) {
    std::vector<std::unique_ptr<TOurs>> ours;
    // All filters are built before timing starts, so creation is not in any frame's time.
    for (TDevice& d : devices) ours.push_back(std::make_unique<TOurs>(d, p.Effect, in, target));
    std::map<std::string, std::vector<double>> t;
    std::vector<double> peer;
    timeRounds([&](int i) {
      // The OpenCV operation runs first in each round, then each device in list order.
      const double ms = Milliseconds([&] { p.Run(src, tgt, dst); });
      if (i >= 0) peer.push_back(ms);
      for (size_t k = 0; k < devices.size(); ++k) {
        const double ours_ms = Milliseconds([&] { ours[k]->Frame(); });
        if (i >= 0) t[devices[k].Label].push_back(ours_ms);
      }
    });
    // Compares the outputs left by the last round.
    CheckSame(p.Effect, devices, ours);
    for (auto& [label, v] : t) r.Effect[p.Effect][label] = Median(v);
    r.Peer[p.Effect] = Median(peer);
  }
  return r;
}

void PrintTable(int w, int h, const TSizeResult& r, const std::vector<TDevice>& devices,
                const std::vector<TPeer>& peers) {
  std::printf("\n### %dx%d (medians, ms per frame)\n\n", w, h);
  std::printf("plain copy of the frame: %.2f ms", r.Copy);
  for (const auto& [label, ms] : r.Floor) std::printf("; %s floor (upload, copy pass, read-back): %.2f ms", label.c_str(), ms);
  std::printf("\n\n| effect | OpenCV operation | OpenCV |");
  for (const TDevice& d : devices) std::printf(" %s |", d.Label.c_str());
  for (const TDevice& d : devices) std::printf(" %s / OpenCV |", d.Label.c_str());
  for (const TDevice& d : devices)
    std::printf(IsCpu(d.Label) ? " %s / copy |" : " %s / floor |", d.Label.c_str());
  std::printf("\n|---|---|---:|");
  // Three columns per device: its time, its ratio to OpenCV, and its ratio to its floor or the
  // copy.
  for (size_t i = 0; i < devices.size() * 3; ++i) std::printf("---:|");
  std::printf("\n");
  for (const TPeer& p : peers) {
    const auto& mine = r.Effect.at(p.Effect);
    const double peer = r.Peer.at(p.Effect);
    std::printf("| %s | %s | %.2f |", p.Effect, p.Operation, peer);
    for (const TDevice& d : devices) std::printf(" %.2f |", mine.at(d.Label));
    // E.g. 4.00 ms against OpenCV's 1.00 ms prints as 4.0x.
    for (const TDevice& d : devices) std::printf(" %.1fx |", mine.at(d.Label) / peer);
    for (const TDevice& d : devices) {
      // CPU devices have no floor entry, so they are divided by the copy time; every other device
      // got a floor in MeasureSize.
      const double base = IsCpu(d.Label) ? r.Copy : r.Floor.at(d.Label);
      std::printf(" %.1fx |", mine.at(d.Label) / base);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions o = ParseOptions(argc, argv);
  EnsureCatalogue();
  std::vector<TDevice> devices = MakeDevices(o.Devices);
  std::vector<TPeer> peers;
  for (TPeer& p : Peers())
    if (o.Only.empty() || std::count(o.Only.begin(), o.Only.end(), p.Effect)) peers.push_back(p);
  std::printf("OpenCV %s, %d threads; %d rounds; CPU lanes: %s x %d\n", CV_VERSION,
              cv::getNumThreads(), o.Rounds, LaneTargetName(), LaneCount());
  // Each size builds its own pictures, filters and medians.
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{531, 291}}) {
    const TSizeResult r = MeasureSize(w, h, devices, peers, o.Rounds);
    PrintTable(w, h, r, devices, peers);
  }
  // Releases the device in ShaderDevice before returning; the devices vector is destroyed after.
  ShaderDevice.reset();
  return 0;
}
