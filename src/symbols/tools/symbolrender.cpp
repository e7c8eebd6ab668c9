// Draws a text as a barcode of one of the report's barcode types into a PNG file, or prints
// the module matrix of its QR Code as rows of 0 and 1.

#include "barcodeimage.h"
#include "cqrencoder.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: symbol-render [--colour NAME] [--level L|M|Q|H] TYPE TEXT OUTPUT.png\n"
                 "       symbol-render --matrix [--level L|M|Q|H] TEXT\n"
                 "TYPE: 0 QR Code, 1 Codabar, 2 Code 128, 3 Code 39, 4 Code 93, 5 EAN 13,\n"
                 "      6 EAN 8, 7 Interleaved 2 of 5, 8 MSI, 9 Postnet, 10 UPC\n"
                 "--level applies to QR Code only (default L).\n");
}

int parseLevel(const char *text)
{
    static const char names[] = "LMQH";
    for (int i = 0; i < 4; ++i) {
        if (std::strlen(text) == 1 && (text[0] == names[i] || text[0] == '0' + i))
            return i;
    }
    return -1;
}

int printMatrix(const QString &text, int level)
{
    const QByteArray bytes = CQrEncoder::textBytes(text);
    CQrEncoder encoder;
    if (bytes.isEmpty()
        || !encoder.encodeData(level, 0, true, -1, bytes.constData(), bytes.size())) {
        std::fprintf(stderr, "symbol-render: the text cannot be encoded\n");
        return 1;
    }
    std::fprintf(stderr,
                 "version %d, mask %d, %d modules\n",
                 encoder.version,
                 encoder.mask,
                 encoder.size);
    QByteArray row;
    for (int y = 0; y < encoder.size; ++y) {
        row.clear();
        for (int x = 0; x < encoder.size; ++x)
            row += encoder.modules[x][y] ? '1' : '0';
        std::printf("%s\n", row.constData());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QColor colour(Qt::black);
    int level = 0;
    bool matrix = false;
    QList<QString> positional;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--matrix") == 0) {
            matrix = true;
        } else if (std::strcmp(arg, "--level") == 0 && i + 1 < argc) {
            level = parseLevel(argv[++i]);
        } else if (std::strcmp(arg, "--colour") == 0 && i + 1 < argc) {
            colour = QColor(QString::fromUtf8(argv[++i]));
        } else if (std::strcmp(arg, "--help") == 0) {
            usage();
            return 0;
        } else {
            positional.append(QString::fromUtf8(arg));
        }
    }
    if (level < 0 || !colour.isValid()) {
        usage();
        return 2;
    }
    if (matrix) {
        if (positional.size() != 1) {
            usage();
            return 2;
        }
        return printMatrix(positional.at(0), level);
    }
    if (positional.size() != 3) {
        usage();
        return 2;
    }
    bool ok = false;
    const int type = positional.at(0).toInt(&ok);
    if (!ok) {
        usage();
        return 2;
    }
    const QImage image = type == BARCODE_QR ? qrCodeImage(positional.at(1), colour, level)
                                            : barcodeImage(type, positional.at(1), colour);
    if (image.isNull()) {
        std::fprintf(stderr, "symbol-render: the text cannot be drawn as this barcode type\n");
        return 1;
    }
    if (!image.save(positional.at(2), "PNG")) {
        std::fprintf(stderr, "symbol-render: cannot write %s\n", qPrintable(positional.at(2)));
        return 1;
    }
    return 0;
}
