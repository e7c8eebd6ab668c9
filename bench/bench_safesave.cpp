// Times the replacement of a collection file through ".tmp" and ".000" (with the flush to the
// disk it waits for) against writing the same collection straight over the file. Collections
// of 10,000 and 50,000 items from the default book template. Prints one line per figure.

#include "benchstart.h"
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "csafesave.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

// Builds the template first, since the title's position and the default record copied into each
// item are looked up in the file afterwards. The title is written through a cast, which relies on
// that field holding a QString.
void fill(CDataFile &file, int count)
{
    CDefaultTemplate::build(&file, QStringLiteral("Bench"), QImage(), QString());
    const int title = file.findFieldByKey(QStringLiteral("title"));
    for (int n = 0; n < count; ++n) {
        auto *item = new CDataFile::slinedata;
        file.initRecord(item);
        file.copyRecord(file.defaultRecord->values, item->values);
        // Ids count from 1, so the first item does not get 0.
        item->uniqueId = quint64(n) + 1;
        *static_cast<QString *>(item->values[title]) = QStringLiteral("Book number %1").arg(n);
        file.records.append(item);
    }
}

// Returns milliseconds for opening, saving and closing. Truncating empties the old file at once,
// and closing hands the data to the system without waiting for the disk.
double plainWrite(CDataFile &file, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile target(path);
    target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QDataStream stream(&target);
    file.save(stream, QString(), path, false, true);
    // Closed before the clock is read, so that data still in the file's buffer is counted too.
    target.close();
    return timer.nsecsElapsed() / 1e6;
}

// Saves with the same arguments as plainWrite, so the two times differ by the way the bytes reach
// the file. The clock is read after the commit and therefore includes the replacement. When the
// commit fails, a message is printed and the time spent is still returned.
double safeWrite(CDataFile &file, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    CSafeSave target(path);
    target.open();
    QDataStream stream(target.device());
    file.save(stream, QString(), path, false, true);
    if (!target.commit())
        out << "safe write failed: " << target.errorString() << Qt::endl;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

static const char usage[] =
        "usage: bench_safesave\n"
        "\n"
        "Times replacing a collection file of 10000 and 50000 items through \".tmp\" and\n"
        "\".000\" against writing it straight over the file, and prints the file size.\n";

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Each size gets its own collection and its own file, so the larger run does not start from
    // the smaller one's data.
    for (const int count : {10000, 50000}) {
        CDataFile file(nullptr, nullptr);
        fill(file, count);
        const QString path = dir.filePath(QStringLiteral("bench%1.zfk").arg(count));
        // One write first, so both kinds replace an existing file.
        plainWrite(file, path);
        const QString size = QString::number(count);
        figure(QStringLiteral("write over the file, %1 items").arg(size),
               plainWrite(file, path),
               "ms");
        figure(QStringLiteral("replace through .tmp and .000, %1 items").arg(size),
               safeWrite(file, path),
               "ms");
        // Read after the safe write, so this is the size of the file that the last replacement
        // left, in units of 1024 bytes.
        figure(QStringLiteral("file size, %1 items").arg(size), QFile(path).size() / 1024.0, "kB");
    }
    return 0;
}
