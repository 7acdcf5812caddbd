// pixomir-fx: the effect engine from the command line.
#include <QCoreApplication>
#include <QTextStream>

#include "tools/fx_cli.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  try {
    return RunCli(args);
  } catch (const ECliError& e) {
    QTextStream(stderr) << "pixomir-fx: " << e.what() << "\n";
    return e.Code;
  } catch (const std::exception& e) {
    QTextStream(stderr) << "pixomir-fx: " << e.what() << "\n";
    return 1;
  }
}
