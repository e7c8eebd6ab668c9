// Times the authors manager on a collection with many persons: opening the window (sorting
// the persons and filling the list) until it is shown, showing one person (the country list
// is rebuilt on every row change), and adding a person (the list is sorted and filled again).
// Prints one line per figure.
//
//   bench_persons               20,000 persons
//   bench_persons --persons N   another count

#include "cappsettings.h"
#include "cdatafile.h"
#include "cpersonsdlg.h"
#include "cpersonsdlgwin.h"
#include "cprogressdialog.h"
#include "cstorage.h"
#include "cthemeresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void figure(const QString &name, double value, const QString &unit)
{
    out << name << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

QString word(QRandomGenerator &random, int length)
{
    QString text;
    text.reserve(length);
    text += QChar('A' + random.bounded(26));
    for (int i = 1; i < length; ++i)
        text += QChar('a' + random.bounded(26));
    return text;
}

void run(int count)
{
    QTemporaryDir dir;
    CAppSettings settings;
    CStorage::settings storeSettings;
    storeSettings.imageFolder = dir.path() + QStringLiteral("/bench/");
    storeSettings.cacheFolder = dir.path() + QStringLiteral("/cache/");
    CStorage storage(nullptr, storeSettings);
    CDataFile data(&storage, &settings);
    data.dateFormat = QStringLiteral("YYYY/MM/DD");
    QRandomGenerator random(20000);
    const QStringList &countries = CPersonsDlg::builtInCountries();
    data.persons.reserve(count);
    for (int i = 0; i < count; ++i) {
        CPersonData person;
        person.firstName = word(random, 4 + random.bounded(6));
        person.lastName = word(random, 5 + random.bounded(8));
        person.biography = QStringLiteral("Biography of person %1").arg(i);
        person.born = (1700 + random.bounded(300)) << 16 | random.bounded(13) << 8;
        // Most persons name a built-in country, some a country of their own.
        person.country = i % 50 == 0 ? QStringLiteral("Land %1").arg(i % 400)
                                     : countries.at(random.bounded(countries.size()));
        data.persons.append(person);
    }
    const QString n = QString::number(count);

    QElapsedTimer timer;
    timer.start();
    CPersonsDlgWin window(nullptr, &storage, &settings, &data);
    window.show();
    QApplication::processEvents();
    figure(QStringLiteral("authors manager open, ") + n + QStringLiteral(" persons"),
           timer.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));

    CPersonsDlg *dlg = window.content;
    timer.restart();
    dlg->personList->setCurrentRow(count / 2);
    QApplication::processEvents();
    figure(QStringLiteral("show one person, ") + n + QStringLiteral(" persons"),
           timer.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));

    dlg->lastNameEdit->setText(QStringLiteral("Mmmmm"));
    timer.restart();
    dlg->OnAdd();
    QApplication::processEvents();
    figure(QStringLiteral("add a person, ") + n + QStringLiteral(" persons"),
           timer.nsecsElapsed() / 1e6,
           QStringLiteral("ms"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CThemeResources::install();
    CProgressDialog::install();
    int count = 20000;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--persons"));
    if (at > 0 && at + 1 < args.size())
        count = qMax(0, args.at(at + 1).toInt());
    run(count);
    return 0;
}
