// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes every picture of the game into the folder given on the command line:
//   artwork resources/pictures
// The output is the same, byte for byte, on every run.

#include "pictures.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Error messages share this one stream, built on the first call. Callers end their message with
// Qt::endl, which also flushes it, so the text is out before main returns its exit code.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Opening with WriteOnly empties an existing file. A write that takes fewer bytes than given
// counts as a failure, just like a failed open, and main turns the false result into exit code 1.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        err() << "artwork: cannot write " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    return true;
}

bool writePng(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        err() << "artwork: cannot write " << path << Qt::endl;
        return false;
    }
    return true;
}

// Uncompressed 24-bit Windows bitmap, rows bottom-up padded to 4 bytes.
bool writeBmp24(const QImage &source, const QString &path)
{
    // RGB32 stores one QRgb per pixel, which is what makes the cast of the scan lines below valid.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    // Rounds the row up to a multiple of 4: the 126-pixel logo needs 378 bytes of colour, so (378
    // + 3) / 4 * 4 gives 380.
    const int rowSize = (image.width() * 3 + 3) / 4 * 4;
    const quint32 pixelBytes = quint32(rowSize * image.height());
    constexpr quint32 headersSize = 14 + 40;
    constexpr qint32 pixelsPerMetre = 2835; // 72 dpi

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while BMP fields are little-endian. The
    // casts below matter too, since the type of a value decides how many bytes it takes.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(headersSize + pixelBytes) << quint16(0)
        << quint16(0) << headersSize;
    // A positive height announces bottom-up rows, so the loop below must start with the last line
    // of the image.
    out << quint32(40) << qint32(image.width()) << qint32(image.height()) << quint16(1)
        << quint16(24) << quint32(0) << pixelBytes << pixelsPerMetre << pixelsPerMetre << quint32(0)
        << quint32(0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]));
        // Starts at the bytes already written, so 378 up to 380 adds two zeros for the logo.
        for (int pad = image.width() * 3; pad < rowSize; ++pad)
            out << quint8(0);
    }
    return writeFile(path, bytes);
}

// Icon file holding a single 32-bit image with alpha: a DIB of twice the
// height (colour rows, then the 1-bit transparency mask), rows bottom-up.
bool writeIco(const QImage &source, const QString &path)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    // One bit per pixel, rounded up to 32 bits: a width of 99 gives 131 / 32 = 4 groups, or 16
    // bytes.
    const int maskRowSize = (width + 31) / 32 * 4;
    // Colour rows need no padding because a pixel takes 4 bytes. At 99 x 99 this is 40 + 39204 +
    // 1584 = 40828.
    const quint32 dibSize = quint32(40 + width * height * 4 + maskRowSize * height);
    constexpr quint32 dibOffset = 6 + 16;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);
    // The directory entry has one byte per side, so 256 doesn't fit and is written as 0.
    out << quint8(width >= 256 ? 0 : width) << quint8(height >= 256 ? 0 : height) << quint8(0)
        << quint8(0) << quint16(1) << quint16(32) << dibSize << dibOffset;
    out << quint32(40) << qint32(width) << qint32(2 * height) << quint16(1) << quint16(32)
        << quint32(0) << quint32(dibSize - 40) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Starts zeroed, so padding bits stay clear. A set bit means fully transparent, with the
        // leftmost pixel in the high bit: x = 10 sets 0x20 in byte 1. Partly transparent pixels
        // stay clear and rely on their alpha.
        QByteArray mask(maskRowSize, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        // Raw, because streaming the QByteArray itself would put its length before the data.
        out.writeRawData(mask.constData(), int(mask.size()));
    }
    return writeFile(path, bytes);
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing is shown on screen; only fonts are needed from the platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is built, so the variable has to be set before it.
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err() << "usage: artwork OUTPUT_DIR" << Qt::endl;
        return 2;
    }
    const QDir dir(args.at(1));
    // Creates the output folder too when it is missing, and succeeds if both are already there.
    if (!dir.mkpath(QStringLiteral("icons"))) {
        err() << "artwork: cannot create " << dir.filePath(QStringLiteral("icons")) << Qt::endl;
        return 1;
    }
    auto file = [&dir](const QString &name) { return dir.filePath(name); };

    // Using &= rather than && means that a failed picture doesn't stop the later ones: each
    // failure prints its message and the exit code reports them together.
    bool ok = true;
    // 0 to 5 is the full range that cardFace accepts.
    for (int dots = 0; dots <= 5; ++dots) {
        ok &= writePng(artwork::cardFace(dots, 1), file(QStringLiteral("%1.png").arg(dots)));
        ok &= writePng(artwork::cardFace(dots, 2), file(QStringLiteral("%1@2x.png").arg(dots)));
    }

    const struct
    {
        artwork::Cover kind;
        const char *name;
    } covers[] = {
        {artwork::Cover::Closed, "plein"},
        {artwork::Cover::Open, "vide"},
        {artwork::Cover::Pane, "vitre"},
        {artwork::Cover::LightPane, "vitre2"},
    };
    for (const auto &c : covers) {
        const QString name = QString::fromLatin1(c.name);
        ok &= writePng(artwork::cover(c.kind, 1), file(name + QStringLiteral(".png")));
        ok &= writePng(artwork::cover(c.kind, 2), file(name + QStringLiteral("@2x.png")));
    }

    ok &= writePng(artwork::startButton(1), file(QStringLiteral("commencer.png")));
    ok &= writePng(artwork::startButton(2), file(QStringLiteral("commencer@2x.png")));

    ok &= writeBmp24(artwork::publisherLogo(1), file(QStringLiteral("logo.bmp")));
    ok &= writePng(artwork::publisherLogo(2), file(QStringLiteral("logo@2x.png")));
    // At 99 pixels one unit of the icon's layout grid is one pixel.
    ok &= writeIco(artwork::appIcon(99), file(QStringLiteral("mainicon.ico")));
    for (const int size : {48, 64, 128, 256})
        ok &= writePng(artwork::appIcon(size), file(QStringLiteral("icons/%1.png").arg(size)));

    return ok ? 0 : 1;
}
