// Draws the pictures the programs embed as resources and writes them into one folder:
//   bitmap/225       the test image, a bitmap resource (info header + pixel rows)
//   icon/128-32.argb the program icon, 32 x 32, as raw 32-bit ARGB rows
//   icon/128-48.argb the program icon, 48 x 48
//   icon/212-32.argb the patient folder icon, 32 x 32
//   package/Setup.bmp  the installer's backdrop picture, a plain BMP file
//   package/Setup.avi  the installer's billboard animation, an uncompressed 8-bit AVI file
//   hicolor/<n>x<n>/apps/orvan-rivuze.png  the program icon for the desktop's icon theme
// Only drawing primitives are used (no fonts), so the output is the same on every machine.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kTestWidth = 720;
constexpr int kTestHeight = 576;
constexpr int kBmpFileHeaderSize = 14;

void DrawGreyRamp(QPainter& p, const QRect& area) {
    for (int x = 0; x < area.width(); ++x) {
        const int level = x * 255 / (area.width() - 1);
        p.fillRect(area.left() + x, area.top(), 1, area.height(), QColor(level, level, level));
    }
}

void DrawStepWedge(QPainter& p, const QRect& area, int steps) {
    const int step = area.width() / steps;
    for (int i = 0; i < steps; ++i) {
        const int level = i * 255 / (steps - 1);
        p.fillRect(area.left() + i * step, area.top(), step, area.height(),
                   QColor(level, level, level));
    }
}

// Alternating black and white lines of falling width, to judge sharpness.
void DrawLinePairs(QPainter& p, const QPoint& origin, int height) {
    int x = origin.x();
    for (int width = 6; width >= 1; --width) {
        for (int pair = 0; pair < 3; ++pair) {
            p.fillRect(x, origin.y(), width, height, Qt::white);
            p.fillRect(x + width, origin.y(), width, height, Qt::black);
            x += 2 * width;
        }
        x += 6;
    }
}

QImage DrawTestPattern() {
    QImage image(kTestWidth, kTestHeight, QImage::Format_RGB32);
    image.fill(QColor(96, 96, 96));
    QPainter p(&image);

    p.setPen(QPen(QColor(200, 200, 200), 1));
    for (int x = 0; x < kTestWidth; x += 48)
        p.drawLine(x, 0, x, kTestHeight - 1);
    for (int y = 0; y < kTestHeight; y += 48)
        p.drawLine(0, y, kTestWidth - 1, y);
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(QRect(1, 1, kTestWidth - 3, kTestHeight - 3));

    DrawGreyRamp(p, QRect(48, 60, kTestWidth - 96, 36));
    DrawStepWedge(p, QRect(48, kTestHeight - 96, kTestWidth - 96, 36), 16);

    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kTestWidth / 2.0, kTestHeight / 2.0);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 216.0, 216.0);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(centre, 144.0, 144.0);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 72.0, 72.0);
    p.setBrush(Qt::NoBrush);
    for (const QPointF corner :
         {QPointF(72, 144), QPointF(kTestWidth - 72, 144), QPointF(72, kTestHeight - 144),
          QPointF(kTestWidth - 72, kTestHeight - 144)})
        p.drawEllipse(corner, 40.0, 40.0);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(centre + QPointF(-60, 0), centre + QPointF(60, 0));
    p.drawLine(centre + QPointF(0, -60), centre + QPointF(0, 60));
    DrawLinePairs(p, QPoint(int(centre.x()) - 60, int(centre.y()) + 84), 30);
    return image;
}

// A stylised X-ray tube on a dark tile: glass envelope, cathode, slanted anode and the
// beam fanning out below.
QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 44, 84));
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);

    QPainterPath beam;
    beam.moveTo(27, 22);
    beam.lineTo(14, 45);
    beam.lineTo(40, 45);
    beam.closeSubpath();
    p.setBrush(QColor(250, 210, 70, 200));
    p.drawPath(beam);

    p.setPen(QPen(QColor(190, 225, 255), 2));
    p.setBrush(QColor(120, 170, 220, 140));
    p.drawEllipse(QRectF(5, 9, 38, 20));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(9, 16, 7, 6));
    QPainterPath anode;
    anode.moveTo(30, 14);
    anode.lineTo(39, 14);
    anode.lineTo(39, 24);
    anode.lineTo(26, 24);
    anode.closeSubpath();
    p.setBrush(QColor(205, 120, 60));
    p.drawPath(anode);
    return image;
}

// The patient chooser's icon: a closed folder with a patient's card in front.
QImage DrawPatientFolderIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath folder;
    folder.moveTo(2, 7);
    folder.lineTo(12, 7);
    folder.lineTo(14, 10);
    folder.lineTo(30, 10);
    folder.lineTo(30, 28);
    folder.lineTo(2, 28);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(QColor(250, 250, 245));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(QRectF(9, 14, 16, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 90, 150));
    p.drawEllipse(QRectF(11, 16, 5, 5));
    p.drawRect(QRectF(18, 17, 5, 1.5));
    p.drawRect(QRectF(18, 20, 5, 1.5));
    return image;
}

// A deep blue fall with the program icon large in its upper left corner.
QImage DrawSetupBackdrop() {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fall(0, 0, 0, image.height());
    fall.setColorAt(0, QColor(10, 40, 120));
    fall.setColorAt(1, QColor(0, 0, 30));
    p.fillRect(image.rect(), fall);
    p.drawImage(QPoint(40, 40), DrawProgramIcon(144));
    return image;
}

// Twelve frames of a dot going round a ring, on the billboard's blue, in a 16-colour palette.
QList<QImage> DrawSetupAnimation(QList<QRgb>& palette) {
    palette = {qRgb(0, 25, 255), qRgb(0, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int i = 1; i <= 12; ++i)
        palette.append(qRgb(0, 25 + i * 19, 255));
    QList<QImage> frames;
    for (int frame = 0; frame < 12; ++frame) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(palette[0]);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < 12; ++i) {
            const int age = (frame - i + 12) % 12;
            p.setBrush(QColor(age == 0 ? palette[1] : palette[4 + (11 - age)]));
            p.setPen(Qt::NoPen);
            const double angle = i * M_PI / 6;
            p.drawEllipse(QPointF(32 + 22 * std::sin(angle), 32 - 22 * std::cos(angle)), 5, 5);
        }
        p.end();
        frames.append(image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither));
    }
    return frames;
}

void Put32(QByteArray& bytes, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes += char(value >> (8 * i));
}
void Put16(QByteArray& bytes, quint16 value) {
    bytes += char(value);
    bytes += char(value >> 8);
}
QByteArray RiffChunk(const char* fourcc, const QByteArray& body) {
    QByteArray chunk(fourcc, 4);
    Put32(chunk, quint32(body.size()));
    chunk += body;
    if (body.size() & 1)
        chunk += '\0';
    return chunk;
}
QByteArray RiffList(const char* type, const QByteArray& body) {
    return RiffChunk("LIST", QByteArray(type, 4) + body);
}

// An AVI file of one uncompressed 8-bit video stream, frames stored bottom row first.
QByteArray AviBytes(const QList<QImage>& frames, const QList<QRgb>& palette, int framesPerSecond) {
    const int w = frames.first().width();
    const int h = frames.first().height();
    const int stride = (w + 3) / 4 * 4;
    const quint32 frameBytes = quint32(stride * h);
    QByteArray avih;
    for (quint32 v :
         {quint32(1000000 / framesPerSecond), frameBytes * framesPerSecond, 0u, 0u,
          quint32(frames.size()), 0u, 1u, frameBytes, quint32(w), quint32(h), 0u, 0u, 0u, 0u})
        Put32(avih, v);
    QByteArray strh("vidsDIB ", 8);
    for (quint32 v : {0u, 0u, 0u, 1u, quint32(framesPerSecond), 0u, quint32(frames.size()),
                      frameBytes, 0xffffffffu, 0u})
        Put32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        Put16(strh, v);
    QByteArray strf;
    for (quint32 v : {40u, quint32(w), quint32(h)})
        Put32(strf, v);
    Put16(strf, 1);
    Put16(strf, 8);
    for (quint32 v : {0u, frameBytes, 0u, 0u, quint32(palette.size()), 0u})
        Put32(strf, v);
    for (QRgb c : palette)
        Put32(strf, quint32(qBlue(c)) | quint32(qGreen(c)) << 8 | quint32(qRed(c)) << 16);
    QByteArray movi;
    for (const QImage& frame : frames) {
        QByteArray pixels;
        for (int y = h - 1; y >= 0; --y)
            pixels += QByteArray(reinterpret_cast<const char*>(frame.constScanLine(y)), w) +
                      QByteArray(stride - w, '\0');
        movi += RiffChunk("00db", pixels);
    }
    const QByteArray body =
        RiffList("hdrl", RiffChunk("avih", avih) +
                             RiffList("strl", RiffChunk("strh", strh) + RiffChunk("strf", strf))) +
        RiffList("movi", movi);
    return RiffChunk("RIFF", QByteArray("AVI ", 4) + body);
}

QByteArray ImageBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// A bitmap resource holds what a BMP file holds after its 14-byte file header.
QByteArray BitmapResourceBytes(const QImage& image) {
    const QByteArray file = ImageBytes(image, "BMP");
    return file.size() <= kBmpFileHeaderSize ? QByteArray() : file.mid(kBmpFileHeaderSize);
}

// An icon resource: its ARGB pixels, row after row, taken as they lie without decoding.
QByteArray RawIconBytes(const QImage& icon) {
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    for (int y = 0; y < argb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The Debian package installs these into the hicolor theme, for its desktop entry.
bool WriteThemeIcons(const QDir& out) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("hicolor/%1x%1/apps/orvan-rivuze.png").arg(size);
        if (!WriteFile(out.filePath(name), ImageBytes(DrawProgramIcon(size), "PNG")))
            return false;
    }
    return true;
}

QByteArray SetupAnimationBytes() {
    QList<QRgb> palette;
    const QList<QImage> frames = DrawSetupAnimation(palette);
    return AviBytes(frames, palette, 12);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-resources <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool ok =
        WriteFile(out.filePath("bitmap/225"), BitmapResourceBytes(DrawTestPattern())) &&
        WriteFile(out.filePath("icon/128-32.argb"), RawIconBytes(DrawProgramIcon(32))) &&
        WriteFile(out.filePath("icon/128-48.argb"), RawIconBytes(DrawProgramIcon(48))) &&
        WriteFile(out.filePath("icon/212-32.argb"), RawIconBytes(DrawPatientFolderIcon(32))) &&
        WriteFile(out.filePath("package/Setup.bmp"), ImageBytes(DrawSetupBackdrop(), "BMP")) &&
        WriteFile(out.filePath("package/Setup.avi"), SetupAnimationBytes()) && WriteThemeIcons(out);
    if (!ok) {
        std::fprintf(stderr, "make-resources: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
