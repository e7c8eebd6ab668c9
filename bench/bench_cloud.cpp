// Uploads a collection as a sync stream to a fake of the storage service on 127.0.0.1 and
// downloads it again through the incremental reader into files, timing both directions and
// watching the resident memory: files are streamed in pieces, never held whole. Prints one
// line per figure.

#include "benchstart.h"
#include "cfakecloudserver.h"
#include "ccloudendpoints.h"
#include "csyncstream.h"
#include "csyncstreamreader.h"
#include "csyncupload.h"
#include "qdropbox.h"
#include "qdropboxfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Measures one full round trip: main writes a source collection, uploads it through the client to
// the local fake, then reads the same remote file back through the stream reader into a FileSink.
// Both directions sit in a block of their own with a fresh MemoryWatch, so memory is counted from
// the start of that transfer. The source files add up to exactly the requested total, and the
// download counts as good only when the sink has received that many bytes. The download depends on
// the upload having run first.
QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

// Samples the resident memory while transfers run in their nested event loops.
class MemoryWatch : public QObject
{
public:
    qint64 start = benchStatusKb("VmRSS:");
    // Members are initialised in the order of declaration, so peak starts from the value just
    // sampled and the difference below is never negative.
    qint64 peak = start;
    MemoryWatch()
    {
        // Samples are taken when an event loop runs in this thread; a stretch of code that does
        // not return to one is not sampled.
        connect(&timer, &QTimer::timeout, this, [this] { peak = qMax(peak, benchStatusKb("VmRSS:")); });
        timer.start(20);
    }
    double aboveStartMiB() const { return double(peak - start) / 1024.0; }

private:
    QTimer timer;
};

void writeFile(const QString &path, qint64 size, int seed)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Byte 2 with seed 1 is (262 + 1) & 0xff = 7. The seed shifts the pattern, so that the files
    // do not all hold the same bytes.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + seed) & 0xff);
    // The last block is cut to what is left: 2.5 MiB is written as 1, 1 and 0.5 MiB, and left then
    // falls below zero and ends the loop.
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
}

// Writes what the reader hands over into a folder, as the restore does.
class FileSink : public CSyncStreamReader::Sink
{
public:
    explicit FileSink(const QString &folder)
        : root(folder)
    {
    }
    qint64 written = 0;
    bool collectionName(const QString &name) override { return open(name); }
    bool collectionData(const QByteArray &piece) override { return write(piece); }
    // One QFile serves all the files in turn, so the end of one must close it before the next is
    // opened.
    bool collectionEnd(qint64) override { file.close(); return true; }
    bool attachmentCount(quint32) override { return true; }
    bool attachmentBegin(const QString &path, qint64) override
    {
        return open(QStringLiteral("attachments/") + path);
    }
    bool attachmentData(const QByteArray &piece) override { return write(piece); }
    bool attachmentEnd() override { file.close(); return true; }

private:
    bool open(const QString &relative)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        file.setFileName(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool write(const QByteArray &piece)
    {
        // Counts the bytes of the collection and of the attachments alike; main compares the sum
        // with the total. A short write is reported as false.
        written += piece.size();
        return file.write(piece) == piece.size();
    }
    QString root;
    QFile file;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the upload and the download of a collection's sync stream against a local fake of "
        "the storage service, and the resident memory the transfer needs above the start."));
    parser.addHelpOption();
    QCommandLineOption sizeOption(QStringLiteral("size"),
                                  QStringLiteral("Megabytes of collection data (default 1024)."),
                                  QStringLiteral("MB"), QStringLiteral("1024"));
    parser.addOption(sizeOption);
    parser.process(app);
    // The shift by 20 turns megabytes into bytes; anything below 16, and text that is not a
    // number, is raised to 16 MB = 16777216 bytes.
    const qint64 total = qMax<qint64>(16, parser.value(sizeOption).toLongLong()) << 20;

    QTemporaryDir work;
    CFakeCloudServer fake;
    if (!work.isValid() || !fake.listen()) {
        out << "cannot set up the fake service" << Qt::endl;
        return 1;
    }
    fake.install();

    // A collection file of a tenth, the rest in attachments of up to 150 MB in two folders.
    CSyncSource source;
    source.collectionFolder = work.filePath(QStringLiteral("collection"));
    source.fileName = QStringLiteral("bench.zfk");
    source.baseName = QStringLiteral("bench");
    source.displayName = QStringLiteral("Bench");
    source.idText = QStringLiteral("be0c");
    writeFile(source.collectionFolder + QStringLiteral("/bench.zfk"), total / 10, 1);
    // For 1024 MB the collection file takes 107374182 bytes and the other 966367642 become seven
    // attachments, six of 157286400 and a last one of 22649242.
    qint64 left = total - total / 10;
    for (int n = 0; left > 0; ++n) {
        const qint64 size = qMin<qint64>(left, 150LL << 20);
        writeFile(source.collectionFolder + QStringLiteral("/bench/%1/file%2.bin").arg(n % 2).arg(n), size, n);
        left -= size;
    }

    QDropbox client(CCloudEndpoints::appKey(), CCloudEndpoints::appSecret(), QDropbox::HmacSha1,
                    CCloudEndpoints::apiHost());
    const auto token = fake.issueAccessToken();
    client.setToken(token.first);
    client.setTokenSecret(token.second);
    QDropboxFile device(&client);
    const double megabytes = double(total) / (1 << 20);

    {
        MemoryWatch memory;
        CSyncUpload upload(&client, &device);
        QElapsedTimer timer;
        timer.start();
        const CSyncUpload::Result result = upload.run(source);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (result != CSyncUpload::Done) {
            out << "upload failed: " << upload.message() << Qt::endl;
            return 1;
        }
        figure(QStringLiteral("upload %1 MB").arg(megabytes, 0, 'f', 0), megabytes / seconds, QStringLiteral("MB/s"));
        figure(QStringLiteral("upload resident memory above start"), memory.aboveStartMiB(), QStringLiteral("MB"));
    }

    {
        MemoryWatch memory;
        FileSink sink(work.filePath(QStringLiteral("restored")));
        CSyncStreamReader reader(&sink);
        QDropboxFile download(&client);
        download.setStreamMode(true);
        // The name must be the one the upload stored, so it is made from the same source fields.
        download.setFilename(CSyncStream::remoteFileName(source.baseName, source.displayName, source.idText));
        // Connected before open(), which carries out the transfer. When the reader refuses a
        // piece, the download is aborted rather than run to its end.
        QObject::connect(&download, &QDropboxFile::getData, [&reader, &download](const QByteArray &piece) {
            if (!reader.feed(piece))
                download.abort();
        });
        QElapsedTimer timer;
        timer.start();
        // finish() is asked only after open() has succeeded, so open() must not return before the
        // last piece has been fed.
        const bool ok = download.open(QIODevice::ReadOnly) && reader.finish();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok || sink.written != total) {
            out << "download failed: " << reader.error() << Qt::endl;
            return 1;
        }
        figure(QStringLiteral("download %1 MB").arg(megabytes, 0, 'f', 0), megabytes / seconds,
               QStringLiteral("MB/s"));
        figure(QStringLiteral("download resident memory above start"), memory.aboveStartMiB(), QStringLiteral("MB"));
    }
    return 0;
}
