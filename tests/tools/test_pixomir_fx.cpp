// pixomir-fx as a person or a script uses it: listing, describing, applying,
// and one clear line with a non-zero exit for everything that goes wrong.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TOutcome {
  int Code = -1;
  QString Out, Err;
};

TOutcome Fx(const QStringList& args) {
  QProcess p;
  p.start(PIXOMIR_FX, args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class PixomirFx : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    img.setPixelColor(0, 0, QColor(255, 255, 255));
    ASSERT_TRUE(img.save(Path("in.png")));
  }
  QString Path(const QString& name) const { return Dir.filePath(name); }
  QTemporaryDir Dir;
};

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

TEST_F(PixomirFx, DescribesAFilterByAnyCase) {
  const TOutcome r = Fx({"describe", "fillrgb"});
  ASSERT_EQ(r.Code, 0);
  EXPECT_TRUE(r.Out.contains("FillRGB")) << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains("#FF203040"));
}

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
  const int len = int(app1.size()) + 2;
  app1.prepend(char(len & 255)).prepend(char(len >> 8)).prepend(char(0xE1)).prepend(char(0xFF));
  jpeg.insert(2, app1);  // right after the start-of-image marker
  QFile f(to);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(jpeg);
}

TEST_F(PixomirFx, AppliesExifOrientation) {
  WriteTurnedJpeg(Path("in.png"), Path("turned.jpg"));
  const TOutcome r =
      Fx({"apply", "Invert", Path("turned.jpg"), Path("upright.png"), "--device", "cpu"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_EQ(QImage(Path("upright.png")).size(), QSize(20, 40));
}

struct TBadCase {
  const char* Label;
  QStringList Args;  // IN and OUT stand for the input and output paths
  const char* Says;
};

TEST_F(PixomirFx, FailuresSayWhatIsWrongAndLeaveNoOutput) {
  QFile text(Path("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not a picture");
  text.close();
  const TBadCase cases[] = {
      {"unknown filter", {"apply", "Blurry", "IN", "OUT"}, "unknown filter 'Blurry'"},
      {"unknown value", {"apply", "Invert", "IN", "OUT", "--set", "Hue=1"}, "has no value 'Hue'"},
      {"wrong kind", {"apply", "HueAdjust", "IN", "OUT", "--set", "Hue=red"}, "expected a number"},
      {"bad colour", {"apply", "Fill", "IN", "OUT", "--set", "Color=#12"}, "expected a colour"},
      {"missing input", {"apply", "Invert", "NOPE", "OUT"}, "cannot read input"},
      {"not a picture", {"apply", "Invert", "TEXT", "OUT"}, "cannot read input"},
      {"bad output type", {"apply", "Invert", "IN", "OUTBMP"}, "must end in .png"},
      {"unwritable output", {"apply", "Invert", "IN", "NODIR"}, "cannot write"},
      {"bad device", {"apply", "Invert", "IN", "OUT", "--device", "gpu"}, "invalid device"},
      {"bad size", {"apply", "Invert", "IN", "OUT", "--size", "0x5"}, "invalid size"},
      {"unknown command", {"frobnicate"}, "unknown command"},
      {"no such option", {"list", "--fast"}, "unknown option --fast"},
  };
  for (const TBadCase& c : cases) {
    QStringList args;
    for (const QString& a : c.Args)
      args << (a == "IN"      ? Path("in.png")
               : a == "OUT"   ? Path("out.png")
               : a == "OUTBMP" ? Path("out.bmp")
               : a == "NOPE"  ? Path("missing.png")
               : a == "TEXT"  ? Path("text.png")
               : a == "NODIR" ? Path("no/such/dir/out.png")
                              : a);
    const TOutcome r = Fx(args);
    EXPECT_GT(r.Code, 0) << c.Label;
    EXPECT_TRUE(r.Err.startsWith("pixomir-fx: ")) << c.Label << ": " << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(c.Says)) << c.Label << ": " << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.png"))) << c.Label;
    EXPECT_FALSE(QFile::exists(Path("out.bmp"))) << c.Label;
  }
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

TEST_F(PixomirFx, BenchPrintsMillisecondsPerFrame) {
  const TOutcome r = Fx({"bench", "Invert", "--device", "cpu", "--size", "64x32", "--frames", "3"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.contains(QRegularExpression("Invert on cpu at 64x32: [0-9.]+ ms per frame")))
      << r.Out.toStdString();
}

}  // namespace
