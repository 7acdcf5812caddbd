// Pictures in and out of the command line: reading files or standard input,
// colour profiles, EXIF, encoding, and writing without ever replacing a
// device, a pipe or a link.
#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QString>

// A picture as read: pixels in sRGB, premultiplied, the right way up.
struct TInputPicture {
  QImage Pixels;
  QByteArray FileBytes;     // the file as it was, for its EXIF
  QColorSpace SourceSpace;  // the profile the file carried (invalid when none)
};

// Reads PATH ("-" for standard input). Only regular files are read. A truncated
// picture is refused unless AcceptTruncated, which warns instead. Throws
// ECliError naming Role ("input", "target").
TInputPicture ReadInputPicture(const QString& Path, const char* Role, bool AcceptTruncated);

// The writer format for a name ("png", "jpeg", "webp", "tiff", "bmp"), or
// empty when the name's extension is none of these.
QByteArray FormatForName(const QString& Path);
// The same for a --format text ("jpg" and "tif" accepted); empty when unknown.
QByteArray FormatForText(const QString& Text);
inline const char kFormatList[] = "png, jpg, webp, tif or bmp";

enum TProfileMode { pmSrgb, pmKeep };

struct TOutputOptions {
  QByteArray Format;
  int Quality = -1;  // the writer's default
  TProfileMode Profile = pmSrgb;
};

// The file's bytes: Pixels (sRGB) converted to the output profile, encoded,
// and Source's EXIF copied in with the orientation reset.
QByteArray EncodeOutputPicture(const QImage& Pixels, const TInputPicture& Source,
                               const TOutputOptions& Options);

// Writes Bytes to PATH ("-" for standard output). A regular file (also one
// reached through a symbolic link) is replaced atomically; a character device,
// pipe or socket is written through; anything else is refused. Throws ECliError.
void WriteOutputFile(const QString& Path, const QByteArray& Bytes);

// EXIF of Source copied into Encoded (a file in Format), orientation reset and
// sizes set to Size; Encoded unchanged when either side cannot carry it.
QByteArray CopyExif(const QByteArray& Source, const QByteArray& Encoded, QSize Size);
// The ICC profile embedded in a picture file; empty when there is none.
QByteArray ReadIccProfile(const QByteArray& File);
