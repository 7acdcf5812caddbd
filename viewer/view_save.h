// "Salvar imagem com efeito": the shown picture read again at its own size,
// run through the look on a CPU device of the worker's own (the window's
// device may be bound to its OpenGL context), encoded by the name's
// extension with the source's EXIF and colour profile, and written under its
// name only when everything went well.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

#include "viewer/view_look.h"

struct TLookSaveRequest {
  TLook Look;
  QString Source;           // the shown picture's file
  QByteArray SourceBytes;   // or its bytes, when it has no file (the built-in picture)
  QString Output;
};

// The writer formats "Salvar imagem com efeito" offers, by extension; empty
// for any other name.
QByteArray LookFormatForName(const QString& Output);

// The whole save on the calling thread, with its own CPU device for the time
// of the call. Progress gets 0..100; Cancel is looked at between the stages,
// and the file is never written once it is set. Throws ECliError (English
// reason) on failure; returns false when cancelled.
bool SaveLook(const TLookSaveRequest& Request, const std::atomic<bool>& Cancel,
              const std::function<void(int)>& Progress);

// Runs SaveLook on a thread of its own and reports back on the UI thread.
class TLookSaveJob : public QObject {
  Q_OBJECT
 public:
  explicit TLookSaveJob(TLookSaveRequest request, QObject* parent = nullptr);
  ~TLookSaveJob() override;
  void Start();
  void Cancel() { FCancel = true; }

 signals:
  void Progress(int percent);
  // Ok false with an empty Error: cancelled.
  void Finished(bool ok, const QString& error);

 private:
  TLookSaveRequest FRequest;
  std::atomic<bool> FCancel{false};
  class QThread* FThread = nullptr;
};
