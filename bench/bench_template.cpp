// Times the template editor: applying a template with one type change and one new field over a
// large collection, and opening the editor on the standard book template. Prints one line per
// figure.
//
//   bench_template                 50,000 items
//   bench_template --items N

#include "benchstart.h"
#include "cappsettings.h"
#include "cdefaulttemplate.h"
#include "cprogressdialog.h"
#include "ctemplateapply.h"
#include "cthemeresources.h"
#include "ctmpleditor.h"
#include "ctmpleditorwin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv,
                    "bench_template [--items N]\n"
                    "  Applies a template with one type change and one new field over N items\n"
                    "  (50,000 by default) and opens the template editor on the book template.\n"))
        return 0;
    QApplication app(argc, argv);
    int items = 50000;
    const QStringList args = app.arguments();
    // Searches the arguments left after QApplication has taken its own options. Text that is not a
    // number converts to 0 and is raised to 1; --items without a value keeps 50,000.
    const int at = args.indexOf(QStringLiteral("--items"));
    if (at >= 0 && at + 1 < args.size())
        items = qMax(1, args.at(at + 1).toInt());

    CThemeResources::install();
    CProgressDialog::install();
    // Declared before the file and the editor window, which receive its address, so it is
    // destroyed after them.
    CAppSettings settings;

    CDataFile file(nullptr, &settings);
    CDefaultTemplate::build(&file, QStringLiteral("Bench"), QImage(1, 1, QImage::Format_RGB32),
                            settings.imagesFolder);
    file.fileName = QStringLiteral("bench.zfk");
    // These positions index both file.fields and each record's values, so the template must
    // contain both keys; the result is not checked before use.
    const int title = file.findFieldByKey(QStringLiteral("title"));
    const int pages = file.findFieldByKey(QStringLiteral("pages"));
    for (int i = 0; i < items; ++i) {
        // initRecord() has to come before the two writes, which go through the pointers in values.
        // Each cast must match the field's stored type: a QString for title, an int for pages.
        // Page counts run from 100 to 999, so item 899 gets 999 and item 900 starts again at 100.
        auto *record = new CDataFile::slinedata;
        file.initRecord(record);
        *static_cast<QString *>(record->values[title]) = QStringLiteral("Book %1").arg(i);
        *static_cast<int *>(record->values[pages]) = 100 + i % 900;
        file.records.append(record);
    }

    // Opening the editor as the command does, up to the first page on the canvas.
    QElapsedTimer timer;
    // Started before the window is constructed, so construction counts. The figure is printed
    // inside the block, which leaves out the window's destruction and ensures the editor is gone
    // before the template is applied to the same file.
    timer.start();
    {
        CTmplEditorWin win(&file, &settings, nullptr);
        win.content->fixedKeys << QString() << QStringLiteral("title") << QStringLiteral("images")
                               << QStringLiteral("id") << QStringLiteral("authors");
        win.content->updateLists();
        figure(QStringLiteral("open editor on the book template"), timer.nsecsElapsed() / 1e6,
               QStringLiteral("ms"));
    }

    // A separate copy: changing it leaves file.fields describing the records as they are stored
    // until apply() receives both.
    QVector<CDataFile::sfielddata> working = file.fields;
    // The records hold pages as int, so this change concerns the stored value of every item and
    // not just the field's description.
    working[pages].type = CDataFile::FT_STRING;
    CDataFile::sfielddata added;
    added.type = CDataFile::FT_NUMBER;
    added.key = QStringLiteral("weight");
    added.title = QStringLiteral("Weight");
    // Appending at the end leaves the positions of the existing fields unchanged.
    working.append(added);
    // Reset here so that neither the editor nor the preparation of the field list counts.
    timer.restart();
    CTemplateApply::apply(&file, working, file.pages);
    figure(QStringLiteral("apply type change and new field, %1 items").arg(items),
           timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    return 0;
}
