// Pointer move to changed pixels on screen, measured from outside the viewer
// as a user sees it: the pointer is warped between two points of the X
// display and the screen around the destination is polled until its pixels
// change. Between moves the viewer is left alone, so each move starts from
// an idle program. With --pid, the CPU the process spends while nobody
// touches it is reported first, and its CPU per move after.
//
//   bench_pointer --from X,Y --to X,Y [--moves N] [--radius R] [--pid P]
//                 [--idle-seconds S]
//
// The display is $DISPLAY. Prints p50, p95 and max in milliseconds and the
// moves whose pixels never changed within a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using TClock = std::chrono::steady_clock;

struct TPoint {
  int X = 0, Y = 0;
};

bool ParsePoint(const char* s, TPoint& p) { return std::sscanf(s, "%d,%d", &p.X, &p.Y) == 2; }

// The pixels of a square around a point of the root window, or empty when
// the server refuses them.
std::vector<char> Grab(Display* d, Window root, const TPoint& at, int radius) {
  XWindowAttributes a{};
  XGetWindowAttributes(d, root, &a);
  const int x = std::clamp(at.X - radius, 0, std::max(0, a.width - 1));
  const int y = std::clamp(at.Y - radius, 0, std::max(0, a.height - 1));
  const int w = std::min(2 * radius, a.width - x), h = std::min(2 * radius, a.height - y);
  XImage* img = XGetImage(d, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<char> out(img->data, img->data + size_t(img->bytes_per_line) * size_t(img->height));
  XDestroyImage(img);
  return out;
}

// CPU seconds (user + system) the process has used so far, -1 when unknown.
double ProcessCpuSeconds(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return -1;
  // Fields after the command name, which may hold spaces, closed by ')'.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}
}  // namespace

int main(int argc, char** argv) {
  TPoint from{600, 450}, to{900, 450};
  int moves = 60, radius = 40, pid = 0;
  double idleSeconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    bool ok = true;
    if (a == "--from") ok = ParsePoint(argv[i + 1], from);
    else if (a == "--to") ok = ParsePoint(argv[i + 1], to);
    else if (a == "--moves") moves = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--radius") radius = std::clamp(std::atoi(argv[i + 1]), 1, 500);
    else if (a == "--pid") pid = std::atoi(argv[i + 1]);
    else if (a == "--idle-seconds") idleSeconds = std::max(0.5, std::atof(argv[i + 1]));
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "bench_pointer: bad argument %s %s\n", argv[i], argv[i + 1]);
      return 2;
    }
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "bench_pointer: cannot open the display (is DISPLAY set?)\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);

  if (pid > 0) {
    XWarpPointer(d, None, root, 0, 0, 0, 0, from.X, from.Y);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double c0 = ProcessCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double c1 = ProcessCpuSeconds(pid);
    if (c0 < 0 || c1 < 0)
      std::printf("idle cpu: process %d not found\n", pid);
    else
      std::printf("idle cpu %.2f%% over %.1f s\n", (c1 - c0) * 100 / idleSeconds, idleSeconds);
  }

  std::vector<double> ms;
  int missed = 0;
  const double cpuBefore = pid > 0 ? ProcessCpuSeconds(pid) : -1;
  for (int i = 0; i < moves; ++i) {
    const TPoint dest = i % 2 ? from : to;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // let the viewer settle
    const std::vector<char> before = Grab(d, root, dest, radius);
    const TClock::time_point t0 = TClock::now();
    XWarpPointer(d, None, root, 0, 0, 0, 0, dest.X, dest.Y);
    XFlush(d);
    bool changed = false;
    while (TClock::now() - t0 < std::chrono::seconds(1)) {
      if (Grab(d, root, dest, radius) != before) {
        changed = true;
        break;
      }
      // Polling without pause would take the X server from the viewer.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (changed)
      ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
    else
      ++missed;
  }
  std::printf("move to pixels ms: p50 %.1f  p95 %.1f  max %.1f  (%zu moves, %d without change)\n",
              Percentile(ms, 0.5), Percentile(ms, 0.95), ms.empty() ? 0.0 : Percentile(ms, 1.0),
              ms.size(), missed);
  const double cpuAfter = pid > 0 ? ProcessCpuSeconds(pid) : -1;
  if (cpuBefore >= 0 && cpuAfter >= 0)
    std::printf("viewer cpu per move %.1f ms\n", (cpuAfter - cpuBefore) * 1000 / moves);
  XCloseDisplay(d);
  return 0;
}
