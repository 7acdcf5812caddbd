// pixomir-fx: the effect engine from the command line.
#include <QCoreApplication>
#include <QTextStream>

#include "tools/fx_cli.h"

// Qt's own warnings (a decoder's "libpng error: ...") would stand beside the
// one line this program prints for each failure; only that line is shown.
void QuietQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) QTextStream(stderr) << message << "\n";
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQtWarnings);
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
