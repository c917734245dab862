// Makes the program's icons from the logo at build time:
//   make_icons LOGO.png OUTDIR
// writes OUTDIR/hicolor/<n>x<n>/apps/com.vantrel.pantrix.png for the usual
// sizes of the hicolor theme, and OUTDIR/vantrel_pantrix.icns for macOS (PNG
// entries, which the system reads from macOS 10.7 on). No size above the
// logo's own is made: the icons are never blown up.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

QByteArray pngAt(const QImage& logo, int size)
{
    const QImage scaled = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return out;
}

void appendBigEndian(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons LOGO.png OUTDIR\n");
        return 2;
    }
    const QImage logo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (logo.isNull()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const int largest = std::min(logo.width(), logo.height());

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        if (size > largest)
            continue;
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        out.mkpath(dir);
        QFile file(out.filePath(dir + QStringLiteral("/com.vantrel.pantrix.png")));
        if (!file.open(QIODevice::WriteOnly) || file.write(pngAt(logo, size)) < 0) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    // The icns entries that hold PNG data, by pixel size.
    const std::vector<std::pair<const char*, int>> entries = {
        {"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
        {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512},
    };
    QByteArray body;
    for (const auto& [type, size] : entries) {
        if (size > largest)
            continue;
        const QByteArray png = pngAt(logo, size);
        body.append(type, 4);
        appendBigEndian(body, quint32(png.size() + 8));
        body.append(png);
    }
    QByteArray icns("icns", 4);
    appendBigEndian(icns, quint32(body.size() + 8));
    icns.append(body);
    QFile file(out.filePath(QStringLiteral("vantrel_pantrix.icns")));
    if (!file.open(QIODevice::WriteOnly) || file.write(icns) != icns.size()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
