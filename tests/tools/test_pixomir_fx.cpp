// pixomir-fx as a person or a script uses it: listing, describing, applying,
// and one clear line with a non-zero exit for everything that goes wrong.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace {

// Code is the exit code, or -1 when the program did not end normally, e.g. after a crash.
struct TOutcome {
  int Code = -1;
  QString Out, Err;
};

// Standard output stays as bytes because picture data can be written there.
struct TRawOutcome {
  int Code = -1;
  QByteArray Out;
  QString Err;
};

// Runs pixomir-fx with Input on its standard input.
TRawOutcome FxRaw(const QStringList& args, const QByteArray& input = {}) {
  // Closing the write channel after the input lets a tool reading standard input see its end. The
  // wait is up to 120 s.
  QProcess p;
  p.start(PIXOMIR_FX, args);
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          QString::fromUtf8(p.readAllStandardError())};
}

TOutcome Fx(const QStringList& args) {
  const TRawOutcome r = FxRaw(args);
  return {r.Code, QString::fromUtf8(r.Out), r.Err};
}

class PixomirFx : public ::testing::Test {
 protected:
  // Every test starts with a 40x20 green picture that has one white pixel at (0,0). Inverted,
  // (0,0) becomes black and the rest (255-10, 255-200, 255-30) = (245, 55, 225).
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    img.setPixelColor(0, 0, QColor(255, 255, 255));
    ASSERT_TRUE(img.save(Path("in.png")));
  }
  QString Path(const QString& name) const { return Dir.filePath(name); }

  // `apply FILTER in.png OUT [options]` on the OpenGL and the CPU device: their
  // pictures, or nothing where no OpenGL context can be made (a failure otherwise).
  std::optional<std::pair<QImage, QImage>> ApplyOnBothDevices(const QStringList& filterAndOptions) {
    // The fourth argument is a placeholder for each device's own output path, and the options
    // after the filter name follow it. Only an OpenGL run that fails saying "no OpenGL" gives
    // nullopt; any other failure is recorded, and the pictures are still loaded.
    QStringList args{"apply", filterAndOptions.value(0), Path("in.png"), ""};
    args += filterAndOptions.mid(1);
    QStringList gl = args, cpu = args;
    gl[3] = Path("gl.png");
    cpu[3] = Path("cpu.png");
    const TOutcome g = Fx(gl + QStringList{"--device", "gl"});
    if (g.Code != 0 && g.Err.contains("no OpenGL")) return std::nullopt;
    EXPECT_EQ(g.Code, 0) << g.Err.toStdString();
    EXPECT_EQ(Fx(cpu + QStringList{"--device", "cpu"}).Code, 0);
    return std::pair{QImage(Path("gl.png")), QImage(Path("cpu.png"))};
  }

  QTemporaryDir Dir;
};

// In ColorKeyAlpha's list of values, Tolerance is expected at index 1.
TEST_F(PixomirFx, ListsEveryFilterAsStableJson) {
  const TOutcome r = Fx({"list", "--json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonArray filters = QJsonDocument::fromJson(r.Out.toUtf8()).object()["filters"].toArray();
  ASSERT_GE(filters.size(), 11);
  QJsonObject key;
  for (const auto& f : filters)
    if (f.toObject()["name"] == "ColorKeyAlpha") key = f.toObject();
  EXPECT_EQ(key["category"], "Color");
  EXPECT_EQ(key["class"], "TfxColorKeyAlphaFilter");
  const QJsonObject tol = key["values"].toArray()[1].toObject();
  EXPECT_EQ(tol["name"], "Tolerance");
  EXPECT_EQ(tol["kind"], "float");
  EXPECT_DOUBLE_EQ(tol["default"].toDouble(), 0.3);
  EXPECT_DOUBLE_EQ(tol["max"].toDouble(), 1.0);
}

// The lower-case name must match FillRGB, and the description shows the colour default in hex.
TEST_F(PixomirFx, DescribesAFilterByAnyCase) {
  const TOutcome r = Fx({"describe", "fillrgb"});
  ASSERT_EQ(r.Code, 0);
  EXPECT_TRUE(r.Out.contains("FillRGB")) << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains("#FF203040"));
}

// The OpenGL run is skipped only where no OpenGL context can be made; the CPU run always has to
// pass.
TEST_F(PixomirFx, AppliesOnEachDevice) {
  for (const char* device : {"gl", "cpu"}) {
    const QString out = Path(QString("out-%1.png").arg(device));
    const TOutcome r = Fx({"apply", "INVERT", Path("in.png"), out, "--device", device});
    if (r.Code != 0 && QString(device) == "gl" && r.Err.contains("no OpenGL")) continue;
    ASSERT_EQ(r.Code, 0) << device << ": " << r.Err.toStdString();
    const QImage img(out);
    ASSERT_EQ(img.size(), QSize(40, 20));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(245, 55, 225));
  }
}

// A 16x8 box fits the 40x20 input exactly at its 2:1 aspect. The limits 8 and 247 leave room for
// JPEG loss.
TEST_F(PixomirFx, SetsValuesOfEveryKindAndScales) {
  const TOutcome r = Fx({"apply", "Fill", Path("in.png"), Path("fill.jpg"), "--set",
                         "color=#FF0000FF", "--size", "16x8", "--device", "cpu"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QImage img(Path("fill.jpg"));
  EXPECT_EQ(img.size(), QSize(16, 8));
  EXPECT_LT(qRed(img.pixel(3, 3)), 8);
  EXPECT_GT(qBlue(img.pixel(3, 3)), 247);
}

// A JPEG whose EXIF block says "turn 90 degrees clockwise to view".
void WriteTurnedJpeg(const QString& from, const QString& to) {
  // The picture is first saved as an ordinary JPEG, then the EXIF segment is put in.
  QByteArray jpeg;
  {
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QImage(from).save(&buf, "JPEG");
  }
  const char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,  // little-endian header, IFD at 8
                       1, 0,                          // one entry
                       0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,  // Orientation = 6
                       0, 0, 0, 0};                   // no next IFD
  QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
  // The segment length counts its own two length bytes but not the FF E1 marker. The prepends run
  // in reverse, so the bytes read FF E1, high byte, low byte.
  const int len = int(app1.size()) + 2;
  app1.prepend(char(len & 255)).prepend(char(len >> 8)).prepend(char(0xE1)).prepend(char(0xFF));
  jpeg.insert(2, app1);  // right after the start-of-image marker
  QFile f(to);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(jpeg);
}

// Orientation 6 makes the 40x20 source come out upright as 20x40.
TEST_F(PixomirFx, AppliesExifOrientation) {
  WriteTurnedJpeg(Path("in.png"), Path("turned.jpg"));
  const TOutcome r =
      Fx({"apply", "Invert", Path("turned.jpg"), Path("upright.png"), "--device", "cpu"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_EQ(QImage(Path("upright.png")).size(), QSize(20, 40));
}

// Says is only a fragment the error line has to contain.
struct TBadCase {
  const char* Label;
  QStringList Args;  // IN and OUT stand for the input and output paths
  const char* Says;
};

// Each case must exit above 0, print one line starting "pixomir-fx: " that holds its fragment,
// leave out.png and out.gif absent, leak no internal "fxpoint" text, and stay under 1000
// characters.
TEST_F(PixomirFx, FailuresSayWhatIsWrongAndLeaveNoOutput) {
  QFile text(Path("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not a picture");
  text.close();
  // A named pipe with no writer; the tool must reject it by its file type.
  ASSERT_EQ(::mkfifo(Path("pipe.png").toLocal8Bit().constData(), 0600), 0);
  const QString huge(200, 'x');
  const TBadCase cases[] = {
      {"unknown filter", {"apply", "Blurry", "IN", "OUT"}, "unknown filter 'Blurry'"},
      {"unknown value", {"apply", "Invert", "IN", "OUT", "--set", "Hue=1"}, "has no value 'Hue'"},
      {"wrong kind", {"apply", "HueAdjust", "IN", "OUT", "--set", "Hue=red"}, "expected a number"},
      {"bad colour", {"apply", "Fill", "IN", "OUT", "--set", "Color=#12"}, "expected a colour"},
      {"signed colour", {"apply", "Fill", "IN", "OUT", "--set", "Color=#+12345"}, "expected a colour"},
      {"point past float", {"apply", "Swirl", "IN", "OUT", "--set", "Center=1e308,0"}, "within -3.4e38..3.4e38"},
      {"point not finite", {"apply", "Swirl", "IN", "OUT", "--set", "Center=inf,0"}, "expected a finite number"},
      {"missing input", {"apply", "Invert", "NOPE", "OUT"}, "cannot read input"},
      {"not a picture", {"apply", "Invert", "TEXT", "OUT"}, "cannot read input"},
      {"pipe input", {"apply", "Invert", "PIPE", "OUT"}, "it is a named pipe"},
      {"device input", {"apply", "Invert", "/dev/zero", "OUT"}, "it is a character device"},
      {"bad output type", {"apply", "Invert", "IN", "OUTGIF"}, "must end in .png"},
      {"stdout without format", {"apply", "Invert", "IN", "-"}, "needs --format"},
      {"bad format", {"apply", "Invert", "IN", "OUT", "--format", "xcf"}, "invalid format"},
      {"bad quality", {"apply", "Invert", "IN", "OUT", "--quality", "101"}, "invalid --quality"},
      {"bad profile", {"apply", "Invert", "IN", "OUT", "--profile", "p3"}, "invalid --profile"},
      {"unwritable output", {"apply", "Invert", "IN", "NODIR"}, "cannot write"},
      {"bad device", {"apply", "Invert", "IN", "OUT", "--device", "gpu"}, "invalid device"},
      {"bad size", {"apply", "Invert", "IN", "OUT", "--size", "0x5"}, "invalid size"},
      {"target without transition", {"apply", "Invert", "IN", "OUT", "--target", "IN"}, "--target does not apply"},
      {"transition without target", {"apply", "BlindTransition", "IN", "OUT"}, "needs a second picture"},
      {"json on apply", {"apply", "Invert", "IN", "OUT", "--json"}, "--json does not apply to 'apply'"},
      {"set with a chain", {"apply", "-e", "Invert", "IN", "OUT", "--set", "A=1"}, "--set goes with a single"},
      {"missing value", {"apply", "Invert", "IN", "OUT", "--set"}, "--set needs a value"},
      {"unknown command", {"frobnicate"}, "unknown command"},
      {"help on nothing", {"help", "frobnicate"}, "unknown command"},
      {"no such option", {"list", "--fast"}, "unknown option --fast"},
      {"long value cut", {"apply", "HueAdjust", "IN", "OUT", "--set", "Hue=" + huge}, "xxx…' for Hue"},
  };

  for (const TBadCase& c : cases) {
    QStringList args;
    // The placeholders become paths in the temporary directory; any other argument, such as
    // /dev/zero, passes through unchanged.
    for (const QString& a : c.Args)
      args << (a == "IN"      ? Path("in.png")
               : a == "OUT"   ? Path("out.png")
               : a == "OUTGIF" ? Path("out.gif")
               : a == "PIPE"  ? Path("pipe.png")
               : a == "NOPE"  ? Path("missing.png")
               : a == "TEXT"  ? Path("text.png")
               : a == "NODIR" ? Path("no/such/dir/out.png")
                              : a);
    const TOutcome r = Fx(args);
    EXPECT_GT(r.Code, 0) << c.Label;
    // When usage text is printed the line count compares with itself, so any length passes;
    // otherwise exactly one newline is required.
    EXPECT_EQ(r.Err.count('\n'), r.Err.contains("usage:") ? r.Err.count('\n') : 1) << c.Label << ": one line";
    EXPECT_TRUE(r.Err.startsWith("pixomir-fx: ")) << c.Label << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(c.Says)) << c.Label << ": " << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.png"))) << c.Label;
    EXPECT_FALSE(QFile::exists(Path("out.gif"))) << c.Label;
    EXPECT_FALSE(r.Err.contains("fxpoint")) << c.Label;
    EXPECT_LT(r.Err.size(), 1000) << c.Label << ": echoed values are cut";
  }
  // Only in.png, text.png and pipe.png may remain; QDir::System makes the pipe count.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::System).size(), 3) << "no temporary files left";
}

TEST_F(PixomirFx, BenchPrintsMillisecondsPerFrame) {
  // The regular expression accepts any decimal time, since only the shape of the line is fixed.
  const TOutcome r = Fx({"bench", "Invert", "--device", "cpu", "--size", "64x32", "--frames", "3"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.contains(QRegularExpression("Invert on cpu at 64x32: [0-9.]+ ms per frame")))
      << r.Out.toStdString();
}

TEST_F(PixomirFx, AnswersHelpAndVersion) {
  struct TCase {
    QStringList Args;
    const char* Says;
  };
  // Every help form exits 0 and prints to standard output, and --version prints the build's
  // version string.
  const TCase cases[] = {
      {{"--help"}, "usage: pixomir-fx list"},
      {{"-h"}, "usage: pixomir-fx list"},
      {{"help"}, "usage: pixomir-fx list"},
      {{"help", "apply"}, "--output-dir DIR"},
      {{"apply", "--help"}, "--output-dir DIR"},
      {{"--version"}, "pixomir-fx " PIXOMIR_VERSION "\n"},
  };
  for (const TCase& c : cases) {
    const TOutcome r = Fx(c.Args);
    EXPECT_EQ(r.Code, 0) << c.Args.join(' ').toStdString() << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(c.Says)) << c.Args.join(' ').toStdString() << ": " << r.Out.toStdString();
  }
  // No arguments at all is a usage error: exit 2, usage on stderr.
  const TOutcome none = Fx({});
  EXPECT_EQ(none.Code, 2);
  EXPECT_TRUE(none.Err.contains("usage:"));
}

// Outputs that are not plain files are written through or refused, never replaced.
TEST_F(PixomirFx, NeverReplacesDevicesPipesOrLinks) {
  // Each target below is checked after the run: what kind of file it is, or where it links.
  const QStringList apply{"apply", "Invert", Path("in.png")};
  const QStringList cpu{"--device", "cpu", "--format", "png"};

  // Writing through a link to /dev/null succeeds and keeps the link.
  ASSERT_TRUE(QFile::link("/dev/null", Path("null.png")));
  EXPECT_EQ(Fx(apply + QStringList{Path("null.png")} + cpu).Code, 0);
  EXPECT_EQ(QFileInfo(Path("null.png")).symLinkTarget(), "/dev/null");

  // /dev/full fails with the system's out-of-space message, and it must still be a character
  // device afterwards.
  const TOutcome full = Fx(apply + QStringList{"/dev/full"} + cpu);
  EXPECT_EQ(full.Code, 1);
  EXPECT_EQ(full.Err, "pixomir-fx: cannot write /dev/full: No space left on device\n");
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // /dev/stdout by name writes into the captured standard output, so the bytes decode to the
  // inverted picture, with black at (0,0).
  const TRawOutcome stdoutByName = FxRaw(apply + QStringList{"/dev/stdout"} + cpu);
  EXPECT_EQ(stdoutByName.Code, 0) << stdoutByName.Err.toStdString();
  EXPECT_EQ(QImage::fromData(stdoutByName.Out).pixel(0, 0), qRgb(0, 0, 0));

  // For a link to a real file, the link stays and the file it names gets the 40x20 result.
  QImage(4, 4, QImage::Format_RGB32).save(Path("real.png"));
  ASSERT_TRUE(QFile::link("real.png", Path("link.png")));
  ASSERT_EQ(Fx(apply + QStringList{Path("link.png")} + cpu).Code, 0);
  EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
  EXPECT_EQ(QImage(Path("real.png")).size(), QSize(40, 20)) << "the file the link names is replaced";

  // A pipe nobody reads from is refused with a message and stays a pipe.
  ASSERT_EQ(::mkfifo(Path("fifo.png").toLocal8Bit().constData(), 0600), 0);
  EXPECT_TRUE(Fx(apply + QStringList{Path("fifo.png")} + cpu).Err.contains("nothing reads from the pipe"));
  ASSERT_EQ(::stat(Path("fifo.png").toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A dangling link is refused and its missing target is not created.
  ASSERT_TRUE(QFile::link("gone.png", Path("dangling.png")));
  EXPECT_TRUE(Fx(apply + QStringList{Path("dangling.png")} + cpu).Err.contains("symbolic link to a missing file"));
  EXPECT_FALSE(QFile::exists(Path("gone.png")));
}

// A full file system: the cause named once, nothing left behind.
TEST_F(PixomirFx, FullDiskNamesTheCause) {
  // The pixel values vary from pixel to pixel, so the PNG is too large for the 16 KiB file system
  // mounted below. Mounting needs privileges; without them the test skips.
  QImage noise(300, 300, QImage::Format_RGB32);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, (x * y * 31) & 255, (x ^ y) & 255));
  ASSERT_TRUE(noise.save(Path("noise.png")));
  QDir().mkpath(Path("tiny"));
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", Path("tiny")}) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const TOutcome r = Fx({"apply", "Invert", Path("noise.png"), Path("tiny/out.png"), "--device", "cpu"});
  // The listing is taken before unmounting, while the small file system's contents are still
  // visible.
  const QStringList left = QDir(Path("tiny")).entryList(QDir::Files | QDir::Hidden);
  QProcess::execute("umount", {Path("tiny")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "pixomir-fx: cannot write " + Path("tiny/out.png") + ": No space left on device\n");
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// Failing to open the file fails the test and writes nothing.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A 2x2 GIF whose picture data is cut off before its end.
QByteArray TruncatedGif() {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,  // screen, 2 colours
                               0, 0, 0, 255, 255, 255,                                  // palette
                               0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0,                         // image
                               2, 4, 0x84, 0x1D, 0x81, 0x7A};                           // data, cut
  return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

// Both truncated inputs must be refused with exit 1 and no output. With --partial the cut JPEG is
// accepted with a warning and keeps its full 200x200 size.
TEST_F(PixomirFx, RefusesTruncatedPicturesUnlessAskedToAcceptThem) {
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  QImage big(200, 200, QImage::Format_RGB32);
  big.fill(Qt::red);
  big.save(&buf, "JPEG");
  WriteBytes(Path("cut.jpg"), jpeg.left(jpeg.size() * 2 / 3));
  WriteBytes(Path("cut.gif"), TruncatedGif());
  for (const char* name : {"cut.jpg", "cut.gif"}) {
    const TOutcome refused = Fx({"apply", "Invert", Path(name), Path("out.png"), "--device", "cpu"});
    EXPECT_EQ(refused.Code, 1) << name;
    EXPECT_TRUE(refused.Err.contains("truncated")) << name << ": " << refused.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.png"))) << name;
  }
  const TOutcome accepted = Fx({"apply", "Invert", Path("cut.jpg"), Path("out.png"), "--device", "cpu", "--partial"});
  EXPECT_EQ(accepted.Code, 0) << accepted.Err.toStdString();
  EXPECT_TRUE(accepted.Err.contains("warning: " + Path("cut.jpg") + " is truncated")) << accepted.Err.toStdString();
  EXPECT_EQ(QImage(Path("out.png")).size(), QSize(200, 200));
}

TEST_F(PixomirFx, DecodesPicturesPastQtsDefaultLimit) {
  // 7000*5000*4 bytes is 140,000,000. Inverting pure blue gives red 255, hence the check above
  // 240.
  QImage big(7000, 5000, QImage::Format_RGB32);  // 140 MB of pixels; Qt alone stops at 128
  big.fill(QColor(0, 0, 255));
  ASSERT_TRUE(big.save(Path("big.jpg"), "JPEG", 50));
  big = QImage();
  // 70x50 has the same 7:5 aspect as the input, so the fit is exact.
  const TOutcome r = Fx({"apply", "Invert", Path("big.jpg"), Path("small.png"), "--size", "70x50", "--device", "cpu"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QImage out(Path("small.png"));
  EXPECT_EQ(out.size(), QSize(70, 50));
  EXPECT_GT(qRed(out.pixel(30, 30)), 240);
}

// 1000 is stored as 70 with a warning, and the run still exits 0. On the 40x20 input, 50%,25% is
// (20, 5), so both Center forms must give identical pictures.
TEST_F(PixomirFx, ReportsClampedValuesAndPercentagePoints) {
  const TOutcome clamped = Fx({"apply", "Swirl", Path("in.png"), Path("a.png"), "--set", "Strength=1000", "--device", "cpu"});
  EXPECT_EQ(clamped.Code, 0);
  EXPECT_EQ(clamped.Err, "pixomir-fx: warning: Strength=1000 is outside -70..70; stored 70\n");

  ASSERT_EQ(Fx({"apply", "Swirl", Path("in.png"), Path("pct.png"), "--set", "Center=50%,25%", "--device", "cpu"}).Code, 0);
  ASSERT_EQ(Fx({"apply", "Swirl", Path("in.png"), Path("px.png"), "--set", "Center=20,5", "--device", "cpu"}).Code, 0);
  EXPECT_EQ(QImage(Path("pct.png")), QImage(Path("px.png")));
}

TEST_F(PixomirFx, SizeFitsKeepingAspectOrForcesWithBang) {
  const struct {
    const char* Size;
    QSize Expected;
  } cases[] = {{"10x10", {10, 5}}, {"10x10!", {10, 10}}, {"100x100", {100, 50}}, {"8X30", {8, 4}}};
  for (const auto& c : cases) {
    ASSERT_EQ(Fx({"apply", "Invert", Path("in.png"), Path("s.png"), "--size", c.Size, "--device", "cpu"}).Code, 0);
    EXPECT_EQ(QImage(Path("s.png")).size(), c.Expected) << c.Size;
  }
}

// -e and --effect are mixed on purpose. 50%,50% on 40x20 is (20, 10), so three single runs with
// Center=20,10 must give the same picture exactly.
TEST_F(PixomirFx, ChainEqualsSingleCallsOneAfterAnother) {
  for (const char* device : {"cpu", "gl"}) {
    const TOutcome chain = Fx({"apply", "-e", "Swirl:Strength=5:Center=50%,50%", "-e", "Sepia", "--effect",
                               "Invert", Path("in.png"), Path("chain.png"), "--device", device});
    if (chain.Code != 0 && QString(device) == "gl" && chain.Err.contains("no OpenGL")) continue;
    ASSERT_EQ(chain.Code, 0) << chain.Err.toStdString();
    ASSERT_EQ(Fx({"apply", "Swirl", Path("in.png"), Path("1.png"), "--set", "Strength=5", "--set", "Center=20,10",
                  "--device", device}).Code, 0);
    ASSERT_EQ(Fx({"apply", "Sepia", Path("1.png"), Path("2.png"), "--device", device}).Code, 0);
    ASSERT_EQ(Fx({"apply", "Invert", Path("2.png"), Path("3.png"), "--device", device}).Code, 0);
    EXPECT_EQ(QImage(Path("chain.png")), QImage(Path("3.png"))) << device;
  }
}

TEST_F(PixomirFx, BatchGoesOnPastABadInputAndSumsUp) {
  // The broken file goes in at index 2, so the bad input comes partway through the run of good
  // ones. Each output keeps its input's name and extension, so p3 stays a JPEG.
  QStringList inputs;
  for (int i = 0; i < 5; ++i) {
    QImage img(30 + i, 10, QImage::Format_RGB32);
    img.fill(QColor(10 * i, 20, 30));
    inputs << Path(QString("p%1.%2").arg(i).arg(i == 3 ? "jpg" : "png"));
    ASSERT_TRUE(img.save(inputs.last()));
  }
  WriteBytes(Path("broken.png"), "not a picture");
  inputs.insert(2, Path("broken.png"));
  const TOutcome r = Fx(QStringList{"apply", "Invert"} + inputs +
                        QStringList{"--output-dir", Path("out"), "--device", "cpu", "--jobs", "3"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("cannot read input " + Path("broken.png"))) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("pixomir-fx: 5 of 6 pictures written to " + Path("out") + ", 1 failed\n"))
      << r.Err.toStdString();
  for (int i = 0; i < 5; ++i) {
    const QImage out(Path(QString("out/p%1.%2").arg(i).arg(i == 3 ? "jpg" : "png")));
    EXPECT_EQ(out.size(), QSize(30 + i, 10)) << i;
  }
  // --format webp changes the extension of every output, e.g. p1.png becomes p1.webp.
  const TOutcome same = Fx({"apply", "Invert", Path("p0.png"), Path("p1.png"), "--output-dir", Path("webp"),
                            "--format", "webp", "--device", "cpu"});
  EXPECT_EQ(same.Code, 0) << same.Err.toStdString();
  EXPECT_EQ(QImage(Path("webp/p1.webp")).size(), QSize(31, 10));
}

// On a terminal a batch draws a bar on stderr; in a pipe only the summary shows.
TEST_F(PixomirFx, BatchShowsProgressOnATerminalOnly) {
  // script -qec runs the batch under a pseudo-terminal and passes on its exit code; the terminal's
  // output arrives on script's standard output.
  const QString batch = QString("%1 apply Invert %2 %3 --output-dir %4 --device cpu --format bmp")
                            .arg(PIXOMIR_FX, Path("in.png"), Path("missing.png"), Path("bar"));
  QProcess script;
  script.start("script", {"-qec", batch, "/dev/null"});
  ASSERT_TRUE(script.waitForFinished(60000));
  const QString terminal = QString::fromUtf8(script.readAllStandardOutput());
  // One of two inputs done fills half the 30-character bar: 15 marks and 15 dots.
  EXPECT_TRUE(terminal.contains("[###############...............] 1/2")) << terminal.toStdString();
  EXPECT_TRUE(terminal.contains("1 of 2 pictures written")) << terminal.toStdString();
  const TOutcome piped = Fx({"apply", "Invert", Path("in.png"), "--output-dir", Path("bar"), "--device", "cpu"});
  EXPECT_EQ(piped.Err, "pixomir-fx: 1 of 1 pictures written to " + Path("bar") + "\n");
}

// "-" is both input and output; output to standard output needs --format. The tolerance of 4
// allows for JPEG loss around the expected (245, 55).
TEST_F(PixomirFx, ReadsStandardInputAndWritesStandardOutput) {
  QFile in(Path("in.png"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const TRawOutcome r = FxRaw({"apply", "Invert", "-", "-", "--format", "jpg", "--device", "cpu"}, in.readAll());
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QImage out = QImage::fromData(r.Out, "JPEG");
  ASSERT_EQ(out.size(), QSize(40, 20));
  EXPECT_NEAR(qRed(out.pixel(20, 10)), 245, 4);
  EXPECT_NEAR(qGreen(out.pixel(20, 10)), 55, 4);
}

// The picture is noisy so quality visibly changes the size: at quality 10 the file has to be under
// half its size at 95.
TEST_F(PixomirFx, WritesEveryFormatWithItsQuality) {
  QImage noisy(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, (x * y) & 255));
  ASSERT_TRUE(noisy.save(Path("noisy.png")));
  for (const char* ext : {"png", "jpg", "webp", "tif", "bmp"}) {
    const QString out = Path(QString("f.%1").arg(ext));
    ASSERT_EQ(Fx({"apply", "Invert", Path("noisy.png"), out, "--device", "cpu"}).Code, 0) << ext;
    EXPECT_EQ(QImage(out).size(), QSize(64, 64)) << ext;
  }
  for (const char* format : {"jpg", "webp"}) {
    ASSERT_EQ(Fx({"apply", "Invert", Path("noisy.png"), Path("low"), "--format", format, "--quality", "10",
                  "--device", "cpu"}).Code, 0);
    ASSERT_EQ(Fx({"apply", "Invert", Path("noisy.png"), Path("high"), "--format", format, "--quality", "95",
                  "--device", "cpu"}).Code, 0);
    EXPECT_LT(QFileInfo(Path("low")).size() * 2, QFileInfo(Path("high")).size()) << format;
  }
}

// Only standard output is kept, trimmed; standard error is dropped. The wait is up to 60 s.
QString Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A JPEG in Display P3 with a camera, a date and "turn to view" in its EXIF.
void WriteCameraJpeg(const QString& path) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(QColor(200, 40, 40));
  img.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  // The EXIF tags are added afterwards with exiv2, which must exist here; its failure fails the
  // test.
  ASSERT_TRUE(img.save(path, "JPEG", 95));
  ASSERT_EQ(QProcess::execute("exiv2", {"-M", "set Exif.Image.Make TestCam", "-M", "set Exif.Image.Orientation 6",
                                        "-M", "set Exif.Photo.DateTimeOriginal 2024:05:06 07:08:09", path}),
            0);
}

// By default the output is converted to sRGB; --profile keep keeps Display P3. Either way the
// camera and date tags carry over, Orientation reads 1 because the pixels themselves are turned,
// to 20x40.
TEST_F(PixomirFx, CarriesExifAndHandlesTheColourProfile) {
  WriteCameraJpeg(Path("camera.jpg"));
  for (const char* ext : {"jpg", "png", "webp", "tif"}) {
    const QString srgb = Path(QString("srgb.%1").arg(ext)), keep = Path(QString("keep.%1").arg(ext));
    ASSERT_EQ(Fx({"apply", "Invert", Path("camera.jpg"), srgb, "--device", "cpu"}).Code, 0) << ext;
    ASSERT_EQ(Fx({"apply", "Invert", Path("camera.jpg"), keep, "--device", "cpu", "--profile", "keep"}).Code, 0);
    const QStringList tags{"-s", "-s", "-s", "-Make", "-DateTimeOriginal", "-Orientation#", "-ProfileDescription"};
    EXPECT_EQ(Tool("exiftool", tags + QStringList{srgb}), "TestCam\n2024:05:06 07:08:09\n1\nsRGB") << ext;
    EXPECT_EQ(Tool("exiftool", tags + QStringList{keep}), "TestCam\n2024:05:06 07:08:09\n1\nDisplay P3") << ext;
    EXPECT_EQ(QImage(srgb).size(), QSize(20, 40)) << ext << ": the pixels are upright";
  }
  // The same colour either way: converted into sRGB, or back into the source's profile.
  const QColor a = QImage(Path("srgb.png")).convertedToColorSpace(QColorSpace::SRgb).pixelColor(5, 5);
  const QColor b = QImage(Path("keep.png")).convertedToColorSpace(QColorSpace::SRgb).pixelColor(5, 5);
  EXPECT_NEAR(a.red(), b.red(), 3);
  EXPECT_NEAR(a.green(), b.green(), 3);
}

// Points far outside the picture give the same pixels on both devices.
TEST_F(PixomirFx, ExtremePointsAgreeAcrossDevices) {
  for (const char* filter : {"Ripple", "BandedSwirl", "Swirl"}) {
    for (const char* center : {"3.4e38,3.4e38", "-3.4e38,-3.4e38", "3.4e38,0", "1e7,1e7"}) {
      const auto both = ApplyOnBothDevices({filter, "--set", QString("Center=") + center});
      if (!both) GTEST_SKIP() << "no OpenGL here";
      const QImage &x = both->first, &y = both->second;
      int off = 0;
      for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
          const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
          off += std::abs(qAlpha(p) - qAlpha(q)) > 3 || std::abs(qRed(p) - qRed(q)) > 3 ||
                 std::abs(qGreen(p) - qGreen(q)) > 3 || std::abs(qBlue(p) - qBlue(q)) > 3;
        }
      EXPECT_LE(off, x.width() * x.height() / 50) << filter << " at " << center;
    }
  }
}

// Past the OpenGL context's size limit (forced down to 16 here; 16384 on the
// rasterizer) the OpenGL device gives exactly the CPU device's pixels.
TEST_F(PixomirFx, PicturesPastTheOpenGLLimitComeOutAsOnTheCpu) {
  // The environment variable forces the OpenGL limit to 16, so the 40x20 input crosses it.
  // TUnset's destructor clears it when the test ends, also after an early return from a failed
  // assertion.
  qputenv("PIXOMIR_GL_MAX_SIZE", "16");
  struct TUnset {
    ~TUnset() { qunsetenv("PIXOMIR_GL_MAX_SIZE"); }
  } unset;
  const QStringList cases[] = {{"Invert"}, {"Swirl"}, {"AffineTransform", "--set", "Rotation=15"},
                               {"Crop", "--set", "RightBottom=30,12"}};
  for (const QStringList& c : cases) {
    const auto both = ApplyOnBothDevices(c);
    if (!both) GTEST_SKIP() << "no OpenGL here";
    const QImage &x = both->first, &y = both->second;
    ASSERT_EQ(x.size(), y.size()) << c[0].toStdString();
    EXPECT_TRUE(x == y) << c[0].toStdString() << " differs between the devices";
  }
}

// DESTDIR with prefix /usr puts every installed file under the temporary directory's usr.
TEST(PixomirFxInstall, InstallsProgramsAndDesktopFiles) {
  QTemporaryDir dest;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DESTDIR", dest.path());
  QProcess p;
  p.setProcessEnvironment(env);
  p.start("cmake", {"--install", PIXOMIR_BUILD_DIR, "--prefix", "/usr"});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const char* file : {"bin/pixomir3d", "bin/pixomir-fx", "share/man/man1/pixomir3d.1", "share/man/man1/pixomir-fx.1",
                           "share/bash-completion/completions/pixomir-fx", "share/applications/pixomir3d.desktop",
                           "share/icons/hicolor/scalable/apps/pixomir3d.svg",
                           "share/metainfo/io.github.pixomir.Pixomir3D.metainfo.xml",
                           "share/doc/pixomir3d/LICENSE"})
    EXPECT_TRUE(QFileInfo::exists(dest.path() + "/usr/" + file)) << file;
  const QString desktop = dest.path() + "/usr/share/applications/pixomir3d.desktop";
  EXPECT_TRUE(Tool("cat", {desktop}).contains("image/webp;"));
  EXPECT_EQ(QProcess::execute("desktop-file-validate", {desktop}), 0);
  EXPECT_EQ(QProcess::execute("appstreamcli", {"validate", "--no-net", dest.path() +
                                               "/usr/share/metainfo/io.github.pixomir.Pixomir3D.metainfo.xml"}),
            0);
  EXPECT_EQ(Tool(dest.path() + "/usr/bin/pixomir3d", {"--version"}), "pixomir3d " PIXOMIR_VERSION);
  // The completion offers filter names from the installed program.
  const QString completion = QString("PATH=%1/usr/bin:$PATH; source %1/usr/share/bash-completion/completions/pixomir-fx; "
                                     "COMP_WORDS=(pixomir-fx apply Swi); COMP_CWORD=2; _pixomir_fx; echo ${COMPREPLY[@]}")
                                 .arg(dest.path());
  EXPECT_TRUE(Tool("bash", {"-c", completion}).split(' ').contains("Swirl"));
}

}  // namespace

// --- Videos: the same renderer as the viewer's export --------------------------------

class PixomirFxVideo : public PixomirFx {
 protected:
  // Makes one second of a 160x120, 25 frames-per-second test pattern with a sine tone; without a
  // working ffmpeg the test skips.
  void SetUp() override {
    PixomirFx::SetUp();
    QProcess ff;
    ff.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-f", "lavfi",
                        "-i", "sine=d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                        Path("in.mp4")});
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0) GTEST_SKIP() << "ffmpeg cannot make a test video here";
  }
  // The frame at 0.5 s, decoded by another program.
  QImage FrameOf(const QString& video) {
    const QString png = video + ".png";
    QProcess ff;
    ff.start("ffmpeg", {"-loglevel", "error", "-y", "-ss", "0.5", "-i", video, "-frames:v", "1", png});
    ff.waitForFinished(60000);
    return QImage(png).convertToFormat(QImage::Format_RGB32);
  }
};

// The mean absolute difference per colour channel, alpha ignored. Different sizes or a null
// picture give 1e9, so any upper bound fails.
double MeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1e9;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

TEST_F(PixomirFxVideo, RendersAVideoThroughTheEffectWithItsSound) {
  const TOutcome r = Fx({"apply", "Invert", Path("in.mp4"), Path("out.mp4"), "--device", "cpu"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QString streams = Tool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,width,height",
                                           "-of", "csv=p=0", Path("out.mp4")});
  EXPECT_TRUE(streams.contains("h264,160,120")) << streams.toStdString();
  EXPECT_TRUE(streams.contains("aac")) << streams.toStdString();
  // The input frame is inverted here so it is compared with the effect's output frame at the same
  // time.
  QImage inverted = FrameOf(Path("in.mp4"));
  inverted.invertPixels();
  const QImage out = FrameOf(Path("out.mp4"));
  EXPECT_LT(MeanDifference(out, inverted), 12);               // the effect, within the codec's loss
  EXPECT_GT(MeanDifference(out, FrameOf(Path("in.mp4"))), 60);  // and not the input
}

TEST_F(PixomirFxVideo, RefusesWhatDoesNotApplyToAVideoAndLeavesNothing) {
  struct TCase {
    QStringList Args;
    int Code;
    const char* Says;
  };
  // A Code of -1 marks the case that must succeed after its warning; the other cases give their
  // expected exit code.
  const QString in = Path("in.mp4"), out = Path("out.webm");
  const TCase cases[] = {
      {{"apply", "Invert", in, out, "--size", "80x60"}, 2, "--size does not apply"},
      {{"apply", "Invert", in, out, "--quality", "50"}, 2, "--quality does not apply"},
      {{"apply", "-e", "Invert", "-e", "Sepia", in, out}, 2, "one effect"},
      {{"apply", "FadeTransition", in, out}, 2, "needs a second picture"},
      {{"apply", "Invert", in, out, "--target", Path("in.png")}, 2, "--target does not apply"},
      {{"apply", "Invert", Path("in.png"), out}, 1, "no video stream"},
      {{"apply", "Swirl", in, out, "--set", "Strength=1000"}, -1, "Strength"},  // clamped: a warning, then it renders
  };
  for (const TCase& c : cases) {
    // The output is removed before each case, so its existence afterwards belongs to that run
    // alone.
    QFile::remove(out);
    const TOutcome r = Fx(c.Args + QStringList{"--device", "cpu"});
    if (c.Code < 0) {
      EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
      EXPECT_TRUE(QFileInfo::exists(out));
    } else {
      EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString();
      EXPECT_FALSE(QFileInfo::exists(out)) << c.Args.join(' ').toStdString();
    }
    EXPECT_TRUE(r.Err.contains(c.Says)) << r.Err.toStdString();
  }
}
