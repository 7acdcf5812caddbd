// The engine's command line: list, describe, apply and bench, driven
// entirely by the filters' descriptors.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A failure to report to the person at the terminal: one line, then exit Code.
class ECliError : public std::runtime_error {
 public:
  ECliError(const QString& message, int code = 1)
      : std::runtime_error(message.toStdString()), Code(code) {}
  int Code;
};

// Runs one command (arguments without the program name); returns the exit code.
// Writes results to stdout and throws ECliError for anything that goes wrong.
int RunCli(const QStringList& args);
