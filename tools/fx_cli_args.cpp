/*
 * Turns the raw argument list into a TArgs by registering every row of kOptions with
 * QCommandLineParser, then copying each option that is present into the TArgs member that its row
 * points at. The parser's two kinds of failure, an unknown option and a missing value, become
 * ECliError with exit code 2 and the usage text. After parsing, the first positional argument is
 * looked up in kCommandOptions, and every option given is checked against that command's set. The
 * help text of each command and the WxH parser used by apply and bench are also kept here.
 */
#include "tools/fx_cli_args.h"

#include <QCommandLineParser>
#include <map>
#include <set>

#include "tools/fx_cli.h"
#include "tools/fx_cli_values.h"

namespace {

// One row per option. In each row of kOptions exactly one member pointer is set, chosen by how the
// value is kept: Flag sets a bool, Text keeps the last value given, and List keeps every value in
// order.
struct TOptionSpec {
  QStringList Names;
  // Passed to QCommandLineOption as its value name; an empty one makes an option that takes no
  // value.
  const char* ValueName;  // empty for a switch
  QString TArgs::*Text = nullptr;
  QStringList TArgs::*List = nullptr;
  bool TArgs::*Flag = nullptr;
};

// ParseArgs builds its options vector in this order and reads it back by index, so kOptions[i] and
// options[i] must stay aligned. Given records Names.last(), the long name, so that name must match
// the spellings in kCommandOptions, for example "output-dir" for -o.
const TOptionSpec kOptions[] = {
    {{"h", "help"}, "", nullptr, nullptr, &TArgs::Help},
    {{"version"}, "", nullptr, nullptr, &TArgs::Version},
    {{"json"}, "", nullptr, nullptr, &TArgs::Json},
    {{"partial"}, "", nullptr, nullptr, &TArgs::Partial},
    {{"s", "set"}, "NAME=VALUE", nullptr, &TArgs::Sets, nullptr},
    {{"e", "effect"}, "NAME[:VALUE=X]...", nullptr, &TArgs::Effects, nullptr},
    {{"target"}, "IMAGE", &TArgs::Target},
    {{"device"}, "gl|cpu", &TArgs::Device},
    {{"size"}, "WxH[!]", &TArgs::Size},
    {{"frames"}, "N", &TArgs::Frames},
    {{"o", "output-dir"}, "DIR", &TArgs::OutputDir},
    {{"format"}, "FORMAT", &TArgs::Format},
    {{"quality"}, "N", &TArgs::Quality},
    {{"profile"}, "srgb|keep", &TArgs::Profile},
    {{"jobs"}, "N", &TArgs::Jobs},
};

// Which options each command takes; --help and --version go with any.
const std::map<QString, std::set<QString>> kCommandOptions = {
    {"list", {"json"}},
    {"describe", {"json"}},
    {"apply", {"set", "effect", "target", "device", "size", "output-dir", "format", "quality", "profile",
               "partial", "jobs"}},
    {"bench", {"set", "device", "size", "frames"}},
    {"help", {}},
};

// Keyed by the same command names as kCommandOptions; a command missing here falls back to the
// summary in HelpText.
const std::map<QString, QString> kCommandHelp = {
    {"list",
     "usage: pixomir-fx list [--json]\n"
     "Lists every filter by category with its description; --json gives the full descriptors.\n"},
    {"describe",
     "usage: pixomir-fx describe NAME [--json]\n"
     "Shows a filter's values: kind, default and range.\n"},
    {"apply",
     "usage: pixomir-fx apply NAME INPUT OUTPUT [options]\n"
     "       pixomir-fx apply -e NAME[:VALUE=X]... [-e ...] INPUT OUTPUT [options]\n"
     "       pixomir-fx apply NAME|-e ... INPUT... --output-dir DIR [options]\n"
     "       pixomir-fx apply NAME VIDEO OUTPUT.mp4|OUTPUT.webm [--set ...] [--target IMAGE]\n"
     "Runs pictures through a filter, or through a chain of filters in the order given.\n"
     "An OUTPUT ending in .mp4 (H.264 + AAC) or .webm (VP9 + Opus) renders a video through\n"
     "one filter, frame by frame, keeping its sound.\n"
     "INPUT or OUTPUT '-' is standard input or output (--format names the format there).\n"
     "\n"
     "  -s, --set NAME=VALUE     a value of the filter NAME; numbers, points X,Y in pixels\n"
     "                           or percentages of the picture (50%,50%), colours #AARRGGBB\n"
     "  -e, --effect NAME[:VALUE=X]...  one step of a chain, with its values\n"
     "  --target IMAGE           the second picture of a transition or blend\n"
     "  --device gl|cpu          where the effects run (default: OpenGL when available)\n"
     "  --size WxH[!]            scale the input to fit inside WxH, or to exactly WxH with !\n"
     "  -o, --output-dir DIR     many inputs at once, each written to DIR under its own name\n"
     "  --format FORMAT          png, jpg, webp, tif or bmp (default: from the output's name;\n"
     "                           in a batch, the input's own format)\n"
     "  --quality N              0-100 for JPEG and WebP (default 92 for JPEG)\n"
     "  --profile srgb|keep      output converted to sRGB and tagged (default), or converted\n"
     "                           back to the input's own colour profile\n"
     "  --partial                accept a truncated picture, filling in what is missing\n"
     "  --jobs N                 pictures processed at once (default: the number of cores)\n"},
    {"bench",
     "usage: pixomir-fx bench NAME [--set NAME=VALUE]... [--device gl|cpu] [--size WxH] [--frames N]\n"
     "Times the filter on a generated picture: median milliseconds per frame.\n"},
    {"help", "usage: pixomir-fx help [COMMAND]\n"},
};

// Adds a single dash to a one-letter name and two to a longer one: "s" gives "-s", "json" gives
// "--json".
QString OptionText(const QString& name) { return (name.size() == 1 ? "-" : "--") + name; }

// Runs after every option has been copied in, so Given is complete. For example, "bench --json"
// fails with code 2 because bench's set has no "json".
void CheckOptionsApply(const TArgs& a) {
  const QString cmd = a.Positional.value(0);
  const auto allowed = kCommandOptions.find(cmd);
  // With no command, or an unknown one, nothing is checked here; the caller deals with the command
  // itself.
  if (allowed == kCommandOptions.end()) return;
  for (const QString& name : a.Given)
    if (name != "help" && name != "version" && !allowed->second.count(name))
      throw ECliError("option --" + name + " does not apply to '" + cmd + "' (pixomir-fx help " + cmd +
                      " lists its options)", 2);
}

}  // namespace

QString UsageText() {
  return "usage: pixomir-fx list [--json]\n"
         "       pixomir-fx describe NAME [--json]\n"
         "       pixomir-fx apply NAME INPUT OUTPUT [--set NAME=VALUE]... [--target IMAGE]\n"
         "                        [--device gl|cpu] [--size WxH[!]] [--format FORMAT] [--quality N]\n"
         "       pixomir-fx apply -e NAME[:VALUE=X]... [-e ...] INPUT... --output-dir DIR\n"
         "       pixomir-fx bench NAME [--device gl|cpu] [--size WxH] [--frames N]\n"
         "       pixomir-fx help [COMMAND] | --help | --version";
}

QString HelpText(const QString& Command) {
  const auto it = kCommandHelp.find(Command);
  // An empty or unknown command gets the summary, with the newline that UsageText leaves off.
  if (it == kCommandHelp.end()) return UsageText() + "\n";
  return it->second;
}

// Uses kCommandOptions, so "help" also counts as a command.
bool IsCommand(const QString& Name) { return kCommandOptions.count(Name) > 0; }

TArgs ParseArgs(const QStringList& Args) {
  QCommandLineParser parser;
  // A single-dash word is read as short options run together, so -abc means -a -b -c.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  std::vector<QCommandLineOption> options;
  for (const TOptionSpec& spec : kOptions) {
    // The options are kept in the vector so that isSet and values can be asked with the same
    // objects later. The description is left empty because help comes from kCommandHelp.
    options.emplace_back(spec.Names, QString(), QString(spec.ValueName));
    parser.addOption(options.back());
  }
  // QCommandLineParser::parse treats the first element as the program name, so one is put in front
  // of Args.
  if (!parser.parse(QStringList{"pixomir-fx"} + Args)) {
    if (!parser.unknownOptionNames().isEmpty())
      throw ECliError("unknown option " + Shorten(OptionText(parser.unknownOptionNames().first())) + "\n" +
                      UsageText(), 2);
    // The parser's one other complaint: an option given without its value.
    const QString text = parser.errorText();
    // Takes the text between the first and last single quote as the option's name. For example, an
    // error text that quotes '--set' gives "--set". With no quoted span, the whole text is used.
    const qsizetype from = text.indexOf('\''), to = text.lastIndexOf('\'');
    const QString name = from >= 0 && to > from ? text.mid(from + 1, to - from - 1) : text;
    throw ECliError(Shorten(name) + " needs a value\n" + UsageText(), 2);
  }
  TArgs a;
  a.Positional = parser.positionalArguments();
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    const TOptionSpec& spec = kOptions[i];
    // Options that were absent leave their TArgs defaults: empty strings and lists, and false.
    if (!parser.isSet(options[i])) continue;
    a.Given << spec.Names.last();
    if (spec.Flag) a.*spec.Flag = true;
    // A repeated text option keeps its last value: "--size 10x10 --size 20x20" gives "20x20".
    if (spec.Text) a.*spec.Text = parser.values(options[i]).last();
    if (spec.List) a.*spec.List = parser.values(options[i]);
  }
  CheckOptionsApply(a);
  return a;
}

// Trims and lowercases first, so " 1920X1080! " gives Box 1920x1080 with Force true. "800",
// "10x20x30", "0x5" or "20000x10" fail with code 2.
TSizeRequest ParseSize(const QString& Text) {
  TSizeRequest r;
  QString t = Text.trimmed().toLower();
  r.Force = t.endsWith('!');
  if (r.Force) t.chop(1);
  const QStringList parts = t.split('x');
  bool okW = false, okH = false;
  // With anything other than exactly two parts, toInt is not called. Its ok flag stays false,
  // which leads to the error below.
  const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
  const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
  if (!okW || !okH || w < 1 || h < 1 || w > 16384 || h > 16384)
    throw ECliError("invalid size '" + Shorten(Text) + "': expected WxH or WxH!, each 1 to 16384", 2);
  r.Box = QSize(w, h);
  return r;
}
