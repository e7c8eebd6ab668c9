// Barcode and QR Code drawing speed: symbols per second for every barcode type, and the time
// to encode a full QR Code of versions 1, 10 and 40 at level H.

#include "benchstart.h"
#include "barcodeimage.h"
#include "cqrencoder.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

struct Sample
{
    int type;
    const char *name;
    const char *text;
};

// Each text has to suit its symbology. Code 39 and Code 93 get capitals, and Interleaved 2 of 5
// gets an even number of digits because it encodes them in pairs. The EAN 13 text includes its
// check digit, while EAN 8 and UPC are given 7 and 11 digits, without one.
const Sample samples[] = {
        {BARCODE_QR, "QR Code", "978-0-201-37962-4 Design Patterns"},
        {BARCODE_CODABAR, "Codabar", "40156-2023"},
        {BARCODE_CODE128, "Code 128", "Shelf 4/B, row 12"},
        {BARCODE_CODE39, "Code 39", "SHELF 4 ROW 12"},
        {BARCODE_CODE93, "Code 93", "SHELF 4 ROW 12"},
        {BARCODE_EAN13, "EAN 13", "9780201379624"},
        {BARCODE_EAN8, "EAN 8", "9638507"},
        {BARCODE_I25, "Interleaved 2 of 5", "1234567890"},
        {BARCODE_MSI, "MSI", "1234567"},
        {BARCODE_POSTNET, "Postnet", "555551237"},
        {BARCODE_UPCA, "UPC", "03600029145"},
};

} // namespace

static const char usage[] =
        "usage: bench_symbols\n"
        "\n"
        "Draws every barcode type for half a second and prints symbols per second, then\n"
        "times QR Code encoding at versions 1, 10 and 40, level H.\n";

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QGuiApplication app(argc, argv);

    for (const Sample &sample : samples) {
        const QString text = QString::fromUtf8(sample.text);
        barcodeImage(sample.type, text); // glyph tables and fonts
        QElapsedTimer timer;
        timer.start();
        int count = 0;
        qint64 bytes = 0;
        // The clock is checked only between symbols, so the last one may run past 500 ms. The rate
        // therefore divides by the time really taken: 1,000 symbols in 0.502 s print as 1992.
        while (timer.elapsed() < 500) {
            // Adding up the sizes uses every image drawn, and the printed total shows that the
            // drawing produced data.
            bytes += barcodeImage(sample.type, text).sizeInBytes();
            ++count;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("symbols per second, %s: %.0f (%lld bytes drawn)\n",
                    sample.name,
                    count / seconds,
                    static_cast<long long>(bytes));
    }

    // One encoder serves all three versions, so creating it is not part of the timings.
    auto qr = std::make_unique<CQrEncoder>();
    for (int version : {1, 10, 40}) {
        // The longest 8-bit text of the version at level H.
        const int group = version <= 9 ? 8 : 16;
        // Takes the 4-bit mode indicator and the character count field, 8 bits up to version 9 and
        // 16 from version 10, off the data bits. Version 1 at level H has 9 data codewords: (72 -
        // 4 - 8) / 8 is 7 bytes after rounding down.
        const int capacity = (8 * CQrEncoder::dataCodewords(version, CQrEncoder::LEVEL_H) - 4
                              - group)
                             / 8;
        // Lower-case letters are outside the QR numeric and alphanumeric sets, so this text needs
        // 8-bit mode, which the capacity above assumes.
        const QByteArray text(capacity, 'q');
        QElapsedTimer timer;
        timer.start();
        int count = 0;
        // Runs for at least a second and at least three encodings, so a slow version still gives a
        // mean of several.
        while (timer.elapsed() < 1000 || count < 3) {
            // The wanted version is not passed in. It has to follow from the text length, and a
            // different result ends the program, since the time would be printed under the wrong
            // version.
            if (!qr->encodeData(CQrEncoder::LEVEL_H, 0, false, -1, text.constData(), text.size())
                || qr->version != version) {
                std::printf("QR Code version %d at level H: encoding failed\n", version);
                return 1;
            }
            ++count;
        }
        std::printf("QR Code encoding, version %d at level H (%d bytes): %.3f ms\n",
                    version,
                    capacity,
                    timer.nsecsElapsed() / 1e6 / count);
    }
    return 0;
}
