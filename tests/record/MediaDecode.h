#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Reads back what the renderer wrote, with the same FFmpeg libraries.
namespace mediadecode {

struct Planes {
    QByteArray y, u, v; // yuv420p, tightly packed
};

// Every video frame of a file, as ARGB32 (alpha kept when the codec has one).
QList<QImage> decodeFrames(const QString &path);
// Every video frame of a file as yuv420p planes.
QList<Planes> decodePlanes(const QString &path);
// An ARGB32 picture converted to yuv420p the way the encoder converts it.
Planes toPlanes(const QImage &image);
// Peak signal-to-noise ratio of b against a, in dB (infinity when equal).
double psnr(const Planes &a, const Planes &b);

} // namespace mediadecode
