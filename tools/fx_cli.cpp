#include "tools/fx_cli.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/fx_adapter_qt.h"
#include "effects/fx_catalogue.h"
#include "shader/fx_devices.h"

namespace {

const char kUsage[] =
    "usage: pixomir-fx list [--json]\n"
    "       pixomir-fx describe NAME [--json]\n"
    "       pixomir-fx apply NAME INPUT OUTPUT [--set NAME=VALUE]... [--target IMAGE]\n"
    "                        [--device gl|cpu] [--size WxH]\n"
    "       pixomir-fx bench NAME [--device gl|cpu] [--size WxH] [--frames N]";

void Print(const QString& text) {
  QTextStream out(stdout);
  out << text;
}

// --- Arguments --------------------------------------------------------------

struct TArgs {
  QStringList Positional;
  QStringList Sets;
  QString Target, Device, Size, Frames;
  bool Json = false;
};

TArgs ParseArgs(const QStringList& args) {
  TArgs a;
  auto takeValue = [&](int& i) -> QString {
    if (i + 1 >= args.size()) throw ECliError(args[i] + " needs a value\n" + kUsage, 2);
    return args[++i];
  };
  for (int i = 0; i < args.size(); ++i) {
    const QString& s = args[i];
    if (s == "--json") a.Json = true;
    else if (s == "--set") a.Sets << takeValue(i);
    else if (s == "--target") a.Target = takeValue(i);
    else if (s == "--device") a.Device = takeValue(i);
    else if (s == "--size") a.Size = takeValue(i);
    else if (s == "--frames") a.Frames = takeValue(i);
    else if (s.startsWith("--")) throw ECliError("unknown option " + s + "\n" + kUsage, 2);
    else a.Positional << s;
  }
  return a;
}

void ExpectPositional(const TArgs& a, int count) {
  if (a.Positional.size() != count) throw ECliError(kUsage, 2);
}

QSize ParseSize(const QString& text) {
  const QStringList parts = text.toLower().split('x');
  bool okW = false, okH = false;
  const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
  const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
  if (!okW || !okH || w < 1 || h < 1 || w > 16384 || h > 16384)
    throw ECliError("invalid size '" + text + "': expected WxH, each 1 to 16384", 2);
  return QSize(w, h);
}

// --- Start-up and shutdown, in the engine's order -----------------------------

class TEngine {
 public:
  explicit TEngine(const QString& device) {
    if (!device.isEmpty() && device != "gl" && device != "cpu")
      throw ECliError("invalid device '" + device + "': expected gl or cpu", 2);
    RegisterQtAdapters();
    ChooseShaderDevice(device.toStdString());
    RegisterCatalogue();
    CreateShaderDevice(512, 512);
    if (!ShaderDevice)
      throw ECliError("no OpenGL 3.3 context can be made here; try --device cpu");
  }
  ~TEngine() {
    DestroyShaderDevice();
    DestroyFilterRegistry();
    UnregisterQtAdapters();
    DestroyAdapterRegistry();
  }
};

// The registry only, for commands that process nothing.
class TCatalogue {
 public:
  TCatalogue() { RegisterCatalogue(); }
  ~TCatalogue() { DestroyFilterRegistry(); }
};

// --- Descriptors as text and JSON ---------------------------------------------

QString ColorText(uint32_t c) {
  return "#" + QString("%1").arg(c, 8, 16, QChar('0')).toUpper();
}

QJsonValue ValueJson(const TfxValueRec& v, const TfxVariant& x) {
  switch (v.ValueType) {
    case feValueFloat: return x.AsNumber();
    case feValuePoint: {
      const TfxPoint p = DecodePoint(x);
      return QJsonObject{{"x", double(p.X)}, {"y", double(p.Y)}};
    }
    case feValueColor: return ColorText(x.AsColor());
    case feValueBitmap: return QJsonValue();
  }
  return QJsonValue();
}

QString ValueText(const TfxValueRec& v, const TfxVariant& x) {
  switch (v.ValueType) {
    case feValueFloat: return QString::number(x.AsNumber());
    case feValuePoint: {
      const TfxPoint p = DecodePoint(x);
      return QString("%1,%2").arg(double(p.X)).arg(double(p.Y));
    }
    case feValueColor: return ColorText(x.AsColor());
    case feValueBitmap: return "-";
  }
  return "-";
}

QJsonObject FilterJson(const TfxFilterEntry& e) {
  const TfxFilterRec rec = e.Class->FilterAttr();
  QJsonArray values;
  for (const TfxValueRec& v : rec.Values)
    values.append(QJsonObject{{"name", QString::fromStdString(v.Name)},
                              {"description", QString::fromStdString(v.Desc)},
                              {"kind", ValueTypeName(v.ValueType)},
                              {"default", ValueJson(v, v.Default)},
                              {"min", ValueJson(v, v.Min)},
                              {"max", ValueJson(v, v.Max)}});
  return QJsonObject{{"name", QString::fromStdString(rec.Name)},
                     {"class", e.Class->ClassName},
                     {"category", QString::fromStdString(e.Category)},
                     {"description", QString::fromStdString(rec.Desc)},
                     {"values", values}};
}

QString FilterText(const TfxFilterEntry& e) {
  const TfxFilterRec rec = e.Class->FilterAttr();
  QString s = QString("%1 (%2, %3)\n  %4\n")
                  .arg(QString::fromStdString(rec.Name), QString::fromStdString(e.Category),
                       e.Class->ClassName, QString::fromStdString(rec.Desc));
  for (const TfxValueRec& v : rec.Values) {
    s += QString("  %1  %2  default %3").arg(QString::fromStdString(v.Name), -16)
             .arg(ValueTypeName(v.ValueType), -6).arg(ValueText(v, v.Default));
    if (v.ValueType == feValueFloat)
      s += QString("  range %1..%2").arg(ValueText(v, v.Min), ValueText(v, v.Max));
    s += QString("\n      %1\n").arg(QString::fromStdString(v.Desc));
  }
  return s;
}

const TfxFilterEntry& FindEntry(const QString& name) {
  for (const TfxFilterEntry& e : FilterRegistry())
    if (SameText(e.Class->FilterAttr().Name, name.toStdString())) return e;
  throw ECliError("unknown filter '" + name + "' (pixomir-fx list shows them)");
}

int List(const TArgs& a) {
  ExpectPositional(a, 1);
  TCatalogue catalogue;
  if (a.Json) {
    QJsonArray all;
    for (const TfxFilterEntry& e : FilterRegistry()) all.append(FilterJson(e));
    Print(QJsonDocument(QJsonObject{{"filters", all}}).toJson(QJsonDocument::Indented));
    return 0;
  }
  QString category;
  for (const TfxFilterEntry& e : FilterRegistry()) {
    const QString c = QString::fromStdString(e.Category);
    if (c != category) Print((category.isEmpty() ? "" : "\n") + c + ":\n");
    category = c;
    const TfxFilterRec rec = e.Class->FilterAttr();
    Print(QString("  %1 %2\n").arg(QString::fromStdString(rec.Name), -24)
              .arg(QString::fromStdString(rec.Desc)));
  }
  return 0;
}

int Describe(const TArgs& a) {
  ExpectPositional(a, 2);
  TCatalogue catalogue;
  const TfxFilterEntry& e = FindEntry(a.Positional[1]);
  if (a.Json)
    Print(QJsonDocument(FilterJson(e)).toJson(QJsonDocument::Indented));
  else
    Print(FilterText(e));
  return 0;
}

// --- Values from the command line ---------------------------------------------

bool ParseNumber(const QString& s, double& out) {
  bool ok = false;
  out = s.trimmed().toDouble(&ok);
  return ok && std::isfinite(out);
}

TfxVariant ParseColor(const QString& text) {
  QString s = text.trimmed();
  bool ok = false;
  qulonglong v = 0;
  if (s.startsWith('#')) {
    s = s.mid(1);
    v = s.toULongLong(&ok, 16);
    if (s.size() == 6) v |= 0xFF000000ull;
    ok = ok && (s.size() == 6 || s.size() == 8);
  } else if (s.startsWith("0x", Qt::CaseInsensitive)) {
    v = s.mid(2).toULongLong(&ok, 16);
  } else {
    v = s.toULongLong(&ok, 10);
  }
  if (!ok || v > 0xFFFFFFFFull) throw std::invalid_argument("colour");
  return TfxVariant(int64_t(v));
}

TfxVariant ParseValue(const TfxValueRec& rec, const QString& text) {
  double x = 0, y = 0;
  switch (rec.ValueType) {
    case feValueFloat:
      if (!ParseNumber(text, x)) throw std::invalid_argument("number");
      return x;
    case feValuePoint: {
      const QStringList parts = text.split(',');
      if (parts.size() != 2 || !ParseNumber(parts[0], x) || !ParseNumber(parts[1], y))
        throw std::invalid_argument("point");
      return EncodePoint(MakePoint(float(x), float(y)));
    }
    case feValueColor: return ParseColor(text);
    case feValueBitmap: break;
  }
  throw std::invalid_argument("bitmap");
}

const char* KindHint(TfxValueType t) {
  switch (t) {
    case feValueFloat: return "a number";
    case feValuePoint: return "a point X,Y in pixels";
    case feValueColor: return "a colour #AARRGGBB, #RRGGBB or a decimal";
    case feValueBitmap: return "a picture, given with --target";
  }
  return "";
}

void ApplySets(TfxFilter& filter, const QStringList& sets) {
  for (const QString& set : sets) {
    const int eq = set.indexOf('=');
    if (eq <= 0) throw ECliError("invalid --set '" + set + "': expected NAME=VALUE", 2);
    const QString name = set.left(eq);
    const auto& values = filter.Values();
    auto it = std::find_if(values.begin(), values.end() - 2, [&](const TfxValueRec& v) {
      return SameText(v.Name, name.toStdString());
    });
    if (it == values.end() - 2)
      throw ECliError("filter " + QString::fromStdString(filter.Name()) + " has no value '" +
                      name + "' (pixomir-fx describe " + QString::fromStdString(filter.Name()) +
                      " lists them)");
    try {
      filter.SetValue(it->Name, ParseValue(*it, set.mid(eq + 1)));
    } catch (const std::invalid_argument&) {
      throw ECliError("invalid value '" + set.mid(eq + 1) + "' for " +
                      QString::fromStdString(it->Name) + ": expected " + KindHint(it->ValueType));
    }
  }
}

// --- Pictures -----------------------------------------------------------------

QImage ReadPicture(const QString& path, const char* role) {
  if (!QFileInfo(path).isFile()) throw ECliError(QString("cannot read %1 %2: no such file").arg(role, path));
  QImageReader reader(path);
  reader.setAutoTransform(true);  // EXIF orientation
  QImage img = reader.read();
  if (img.isNull())
    throw ECliError(QString("cannot read %1 %2: %3").arg(role, path, reader.errorString()));
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray OutputFormat(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "png") return "png";
  if (ext == "jpg" || ext == "jpeg") return "jpeg";
  throw ECliError("cannot write " + path + ": the output must end in .png, .jpg or .jpeg", 2);
}

// Writes through a temporary file, so a failure leaves no partial output behind.
void WritePicture(const QImage& img, const QString& path, const QByteArray& format) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ECliError("cannot write " + path + ": " + file.errorString());
  QImage out = format == "jpeg" ? img.convertToFormat(QImage::Format_RGB32) : img;
  QImageWriter writer(&file, format);
  if (format == "jpeg") writer.setQuality(92);
  if (!writer.write(out)) {
    file.cancelWriting();
    throw ECliError("cannot write " + path + ": " + writer.errorString());
  }
  if (!file.commit()) throw ECliError("cannot write " + path + ": " + file.errorString());
}

int Apply(const TArgs& a) {
  ExpectPositional(a, 4);
  const QByteArray format = OutputFormat(a.Positional[3]);
  TEngine engine(a.Device);
  FindEntry(a.Positional[1]);
  auto filter = CreateFilterByName(a.Positional[1].toStdString());
  ApplySets(*filter, a.Sets);

  QImage input = ReadPicture(a.Positional[2], "input");
  if (!a.Size.isEmpty())
    input = input.scaled(ParseSize(a.Size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage target;
  if (!a.Target.isEmpty()) {
    target = ReadPicture(a.Target, "target");
    filter->SetValue("Target", EncodeObject(fxObject(&target)));
  }
  filter->SetValue("Input", EncodeObject(fxObject(&input)));

  TfxObject out;
  try {
    out = DecodeObject(filter->GetValue("Output"));
  } catch (const std::exception& e) {
    throw ECliError(QString("cannot apply %1: %2").arg(a.Positional[1], e.what()));
  }
  const QImage* result = out.As<QImage>();
  if (!result || result->isNull())
    throw ECliError("filter " + a.Positional[1] + " produced no picture for these values");
  WritePicture(*result, a.Positional[3], format);
  ForgetObject(&input);
  ForgetObject(&target);
  return 0;
}

// A picture with detail everywhere, so the benchmark does real sampling work.
QImage BenchPicture(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 |
               uint32_t(((x ^ y) * 3) & 255);
  }
  return img;
}

int Bench(const TArgs& a) {
  ExpectPositional(a, 2);
  const QSize size = ParseSize(a.Size.isEmpty() ? "1920x1080" : a.Size);
  bool ok = true;
  const int frames = a.Frames.isEmpty() ? 30 : a.Frames.toInt(&ok);
  if (!ok || frames < 1 || frames > 100000)
    throw ECliError("invalid --frames '" + a.Frames + "': expected 1 to 100000", 2);
  TEngine engine(a.Device);
  FindEntry(a.Positional[1]);
  auto filter = CreateFilterByName(a.Positional[1].toStdString());
  ApplySets(*filter, a.Sets);
  QImage input = BenchPicture(size);
  QImage target = BenchPicture(size).mirrored(true, false);
  filter->SetValue("Target", EncodeObject(fxObject(&target)));
  const TfxVariant in = EncodeObject(fxObject(&input));

  std::vector<double> ms;
  for (int i = -3; i < frames; ++i) {  // three frames to warm up
    const auto t0 = std::chrono::steady_clock::now();
    filter->SetValue("Input", in);  // as a new frame arrives: upload, draw, read back
    filter->GetValue("Output");
    const auto t1 = std::chrono::steady_clock::now();
    if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  Print(QString("%1 on %2 at %3x%4: %5 ms per frame (median of %6)\n")
            .arg(QString::fromStdString(filter->Name()), ShaderDevice->DeviceName())
            .arg(size.width()).arg(size.height())
            .arg(ms[ms.size() / 2], 0, 'f', 3).arg(frames));
  filter.reset();
  ForgetObject(&input);
  ForgetObject(&target);
  return 0;
}

}  // namespace

int RunCli(const QStringList& args) {
  const TArgs a = ParseArgs(args);
  const QString cmd = a.Positional.value(0);
  if (cmd == "list") return List(a);
  if (cmd == "describe") return Describe(a);
  if (cmd == "apply") return Apply(a);
  if (cmd == "bench") return Bench(a);
  if (cmd.isEmpty() || cmd == "help") {
    Print(QString(kUsage) + "\n");
    return cmd.isEmpty() ? 2 : 0;
  }
  throw ECliError("unknown command '" + cmd + "'\n" + kUsage, 2);
}
