#include "cpdfoutput.h"

#include <QFile>
#include <QPrinter>

CPdfOutput::CPdfOutput(const QString &target)
    : file(target)
{
    file.check = &CPdfOutput::problem;
}

void CPdfOutput::attach(QPrinter *printer)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file.workPath());
}

bool CPdfOutput::commit(bool painterEnded)
{
    if (!painterEnded) {
        // The painter gives no reason of its own: the check then fails whatever the file
        // holds, and the output file asks the system for one.
        file.check = [](const QString &path) {
            const QString found = problem(path);
            return found.isEmpty() ? QStringLiteral("the PDF file could not be finished") : found;
        };
    }
    return file.commit();
}

QString CPdfOutput::createError()
{
    QString reason = QStringLiteral("the PDF file could not be created");
    if (!file.open())
        reason = file.errorString();
    file.discard();
    return reason;
}

QString CPdfOutput::problem(const QString &path)
{
    const QString cut = QStringLiteral("the PDF file was not written completely");
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly))
        return pdf.errorString();
    const qint64 size = pdf.size();
    if (size < 32 || pdf.read(5) != "%PDF-")
        return cut;

    // The trailer: "startxref", the offset of the table, "%%EOF".
    const qint64 tailSize = qMin<qint64>(size, 1024);
    pdf.seek(size - tailSize);
    const QByteArray tail = pdf.read(tailSize);
    const int mark = tail.lastIndexOf("startxref");
    if (mark < 0)
        return cut;
    const QList<QByteArray> words = tail.mid(mark).simplified().split(' ');
    if (words.size() != 3 || words.at(2) != "%%EOF")
        return cut;
    bool ok = false;
    const qint64 table = words.at(1).toLongLong(&ok);
    if (!ok || table <= 0 || table >= size)
        return cut;

    // The table: "xref", "first count", then one 20-byte entry per object; "trailer" after it.
    pdf.seek(table);
    QByteArray line = pdf.readLine(64).trimmed();
    if (line != "xref")
        return cut;
    while (true) {
        line = pdf.readLine(64).trimmed();
        if (line.startsWith("trailer"))
            return QString();
        const QList<QByteArray> head = line.split(' ');
        if (head.size() != 2)
            return cut;
        bool firstOk = false;
        bool countOk = false;
        const qint64 first = head.at(0).toLongLong(&firstOk);
        const qint64 count = head.at(1).toLongLong(&countOk);
        if (!firstOk || !countOk || first < 0 || count < 0 || count > size / 20)
            return cut;
        const QByteArray entries = pdf.read(count * 20);
        if (entries.size() != count * 20)
            return cut;
        const qint64 next = pdf.pos();
        for (qint64 i = 0; i < count; ++i) {
            const QByteArray entry = entries.mid(int(i * 20), 20);
            if (entry.at(17) != 'n')
                continue;
            // Every object in use starts where the table says: a piece lost anywhere before
            // it would have moved it.
            const qint64 offset = entry.left(10).toLongLong(&ok);
            if (!ok || offset < 0 || offset >= table)
                return cut;
            if (offset == 0)
                continue; // a number the writer took but never used
            pdf.seek(offset);
            const QByteArray object = QByteArray::number(first + i) + " 0 obj";
            if (pdf.read(object.size()) != object)
                return cut;
        }
        pdf.seek(next);
    }
}
