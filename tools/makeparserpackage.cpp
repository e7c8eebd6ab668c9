// Builds the parser package shipped with the program from the plain script files kept in the
// repository: makeparserpackage <package.txt> <output parser.prb>. The list file names the
// package version and name and, entry by entry, the script files in script-number order.
#include "cparserdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "makeparserpackage: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: makeparserpackage <package.txt> <parser.prb>"));
    QFile list(args.at(1));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(args.at(1)));
    const QDir folder = QFileInfo(args.at(1)).absoluteDir();

    CParserData package;
    QTextStream in(&list);
    in.setCodec("UTF-8");
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString key = line.left(colon).trimmed();
        const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        if (colon < 0 || value.isEmpty())
            return fail(QStringLiteral("line %1: expected \"key: value\"").arg(lineNumber));
        if (key == QLatin1String("version")) {
            package.version = value;
        } else if (key == QLatin1String("name")) {
            package.name = value;
        } else if (key == QLatin1String("entry")) {
            package.entries.append(ParserEntry{value, QStringList()});
        } else if (key == QLatin1String("script")) {
            if (package.entries.isEmpty())
                return fail(QStringLiteral("line %1: a script before any entry").arg(lineNumber));
            QString text;
            if (value != QLatin1String("-")) {
                QFile script(folder.filePath(value));
                if (!script.open(QIODevice::ReadOnly))
                    return fail(QStringLiteral("line %1: cannot read %2").arg(lineNumber).arg(value));
                text = QString::fromUtf8(script.readAll());
            }
            package.entries.last().scripts.append(text);
        } else {
            return fail(QStringLiteral("line %1: unknown key %2").arg(lineNumber).arg(key));
        }
    }
    if (package.version.isEmpty() || package.name.isEmpty() || package.entries.isEmpty())
        return fail(QStringLiteral("the list names no version, name or entry"));

    QDir().mkpath(QFileInfo(args.at(2)).absolutePath());
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(args.at(2)));
    out.write(CParserData::toBytes(package));
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(2)));
    return 0;
}
