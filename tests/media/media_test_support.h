// Test media made at test time (ffmpeg and Qt) into the build tree, and
// helpers to wait on the event loop inside GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTest>

#include <functional>

// Every file of the fixture set; made once, reused by later test processes.
struct TMediaFixtures {
  QString Dir;
  QString Clip;            // 160x120, 25 fps, 2 s, H.264 + AAC: red top-left, blue top-right, green bottom
  QString ClipOddName;     // the same clip under a name that is not valid UTF-8
  QString AudioOnly;       // AAC in MP4, no video
  QString CorruptMp4;      // an MP4 header followed by garbage
  QString MissingCodec;    // AVI whose video codec no decoder knows
  QString Picture;         // 64x48 PNG, red left half, blue right half
  QString PictureOddName;  // the same PNG under a name that is not valid UTF-8
  QString TruncatedJpeg;
  QString TruncatedPng;
  QString EmptyFile;       // zero bytes, named .jpg
  QString TextAsJpeg;      // plain text named .jpg
  QString Missing;         // a name that does not exist
  bool Ok = false;
  QString Error;
};

// The fixtures, made on first use. Tests call MEDIA_FIXTURES_OR_SKIP.
const TMediaFixtures& MediaFixtures();

#define MEDIA_FIXTURES_OR_SKIP()                                                             \
  do {                                                                                     \
    if (!MediaFixtures().Ok) GTEST_SKIP() << "no test media: " << qPrintable(MediaFixtures().Error); \
  } while (0)

// Runs ffmpeg with Args (overwriting, quiet). False with the reason in Error.
bool RunFfmpeg(const QStringList& Args, QString* Error);

// Processes events until Done holds or Ms pass; returns Done().
bool WaitFor(const std::function<bool()>& Done, int Ms);

// True when the two colours differ by at most Tolerance in each channel.
bool Near(QRgb A, QRgb B, int Tolerance);

// True when every pixel of Image has alpha 255.
bool Opaque(const QImage& Image);
