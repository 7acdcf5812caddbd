// The command line's arguments: options read through QCommandLineParser,
// checked against the command they were given to.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

struct TArgs {
  QStringList Positional;  // the command first
  QStringList Sets, Effects;
  QString Target, Device, Size, Frames, OutputDir, Format, Quality, Profile, Jobs;
  bool Json = false, Partial = false, Help = false, Version = false;
  QStringList Given;  // long names of the options present
};

// Throws ECliError (code 2) for an unknown option, a missing value, or an
// option that the command does not take.
TArgs ParseArgs(const QStringList& Args);

// The summary of every command, and the help of one ("" for the summary).
QString UsageText();
QString HelpText(const QString& Command);
bool IsCommand(const QString& Name);

// "WxH" fits inside the box keeping the aspect ratio; "WxH!" forces the size.
struct TSizeRequest {
  QSize Box;
  bool Force = false;
};
TSizeRequest ParseSize(const QString& Text);
