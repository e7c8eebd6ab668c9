// The field mapping: its stored rows, their reconciliation with the defaults, which rows a
// parser script shows, the window's size and what it writes back.
#include "cparsersettings.h"
#include "onlineuitest.h"
#include "skcollectionbuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

namespace {

// Checks how the field mapping travels between its stored text and the rows of the window. The
// text is read into rows, these are reconciled with the default rows, a script text decides which
// of them show, and the combo boxes give the values that are written back when the window object
// is destroyed. Many tests therefore build the window in an inner block and read the options after
// it. The helper here writes rows in the stored form, such as 2[,]Title[,]title, joined by [#], to
// prepare input. One collection serves the tests, and its options are emptied before each.
QString stored(const QList<ParserFieldMap> &rows)
{
    QStringList entries;
    for (const ParserFieldMap &row : rows)
        entries << QStringLiteral("%1[,]%2[,]%3").arg(row.type).arg(row.name, row.idName);
    return entries.join(QStringLiteral("[#]"));
}

// Keeps row order and repeated names, so a comparison also finds a moved or doubled row.
QStringList names(const QList<ParserFieldMap> &rows)
{
    QStringList result;
    for (const ParserFieldMap &row : rows)
        result << row.name;
    return result;
}

} // namespace

class TestParserSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CDataFile> data;

private slots:
    void initTestCase()
    {
        settings = OnlineTest::makeSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder(data.get()).defaultTemplate();
    }
    // Runs before each data row too. Without it a mapping written by one window would be the
    // starting value of the next.
    void init() { data->options.clear(); }

    void storedForm()
    {
        // Six entries go in and four come out: "1[,]two" has two parts and "1[,]a[,]b[,]c" has
        // four. "x[,]Odd[,]" ends in a separator, so it still counts three parts, the last one
        // empty.
        const QList<ParserFieldMap> rows = CParserSettings::readRows(
                QStringLiteral("2[,]Title[,]title[#]3[,]Image[,]images[#]x[,]Odd[,][#]1[,]two"
                               "[#]1[,]a[,]b[,]c[#]9[,]Weight[,]w"));
        // Entries of two or four parts are skipped; a type that is no number reads 0.
        QCOMPARE(names(rows), QStringList({"Title", "Image", "Odd", "Weight"}));
        QCOMPARE(rows.at(1).type, 3);
        QCOMPARE(rows.at(2).type, 0);
        QCOMPARE(rows.at(2).idName, QString());
        QVERIFY(CParserSettings::readRows(QString()).isEmpty());
    }

    // The window is given no stored value. Its rows equal the defaults at once, but the option is
    // read after the inner block, because the destructor writes it.
    void emptyValueGivesTheDefaultsAndStoresThem()
    {
        {
            CParserSettings mapping(data.get(), QString(), nullptr, false);
            QCOMPARE(mapping.rows, CParserSettings::defaultRows());
            QCOMPARE(mapping.rows.size(), 17);
        }
        const QList<ParserFieldMap> written = CParserSettings::readRows(
                data->options.value("parserSetting"));
        QCOMPARE(written.size(), 17);
        QCOMPARE(written.at(0).idName, QStringLiteral("title"));
        QCOMPARE(written.at(1).idName, QStringLiteral("images"));
        // Keys the collection has no field for are stored without a field.
        QCOMPARE(written.at(15).name, QStringLiteral("Input Title"));
        QCOMPARE(written.at(15).idName, QString());
    }

    // Each case changes the 17 default rows in one way and stores them as the collection's
    // mapping. The Rating row is expected to point to rating in all of them.
    void reconciliation_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("ratingField");
        QList<ParserFieldMap> same = CParserSettings::defaultRows();
        // The default for this row is title, so finding series afterwards proves that the user's
        // choice was kept.
        same[0].idName = QStringLiteral("series");
        QStringList defaultNames = names(CParserSettings::defaultRows());
        QTest::newRow("same shape kept as is") << stored(same) << defaultNames << "rating";
        QList<ParserFieldMap> wrongType = CParserSettings::defaultRows();
        // Row 2 is Rating, whose type is 0. With type 2 the row no longer fits, so its field plot
        // is dropped along with the type and rating comes back.
        wrongType[2].type = 2;
        wrongType[2].idName = QStringLiteral("plot");
        QTest::newRow("wrong type replaced by the default")
                << stored(wrongType) << defaultNames << "rating";
        QList<ParserFieldMap> twice = CParserSettings::defaultRows();
        // A second Title row makes 18; removing it leaves the 17 default names in their order.
        twice.insert(5, twice.at(0));
        QTest::newRow("second row of a name removed") << stored(twice) << defaultNames << "rating";
        QList<ParserFieldMap> extra = CParserSettings::defaultRows();
        ParserFieldMap weight;
        weight.type = 9;
        weight.name = QStringLiteral("Weight");
        // No default row is called Weight, so it stays where it was stored, at index 3, and the
        // list has 18 rows.
        extra.insert(3, weight);
        QStringList withWeight = defaultNames;
        withWeight.insert(3, QStringLiteral("Weight"));
        QTest::newRow("unknown row stays") << stored(extra) << withWeight << "rating";
    }

    void reconciliation()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        QFETCH(QString, ratingField);
        data->options.insert("parserSetting", value);
        CParserSettings mapping(data.get(), QString(), nullptr, false);
        QCOMPARE(names(mapping.rows), expected);
        QCOMPARE(mapping.rows.at(expected.indexOf("Rating")).idName, ratingField);
        // currentDataTag returns a C string; comparing it with a QByteArray compares the text and
        // not the pointers.
        if (QTest::currentDataTag() == QByteArray("same shape kept as is"))
            QCOMPARE(mapping.rows.at(0).idName, QStringLiteral("series"));
    }

    // The last constructor argument selects the updater's own key. Nothing is stored under it
    // here, so the rows come from the add mapping, recognised by series in place of title.
    void updaterStartsFromTheAddMapping()
    {
        QList<ParserFieldMap> rows = CParserSettings::defaultRows();
        rows[0].idName = QStringLiteral("series");
        data->options.insert("parserSetting", stored(rows));
        CParserSettings mapping(data.get(), QString(), nullptr, true);
        QCOMPARE(mapping.settingsKey, QStringLiteral("parserUpdaterSetting"));
        QCOMPARE(mapping.rows.at(0).idName, QStringLiteral("series"));
    }

    // The script calls setPages, which makes the Pages row show. The other five rows show although
    // the script has no setter call for them.
    void visibility()
    {
        CParserSettings mapping(data.get(),
                                QStringLiteral("if (x) PTools.setPages(PTools.getPlainText());"),
                                nullptr,
                                false);
        QStringList shown;
        for (const ParserFieldMap &row : mapping.rows) {
            if (!row.isHide)
                shown << row.name;
        }
        QCOMPARE(shown,
                 QStringList({"Title", "Image", "Pages", "Links", "Input Title", "Input Code"}));
        // Hidden rows are still written back.
        int hiddenCombos = 0;
        // isHidden reports an explicit hide and works although the window was never shown;
        // isVisible would be false for all. Of 17 rows 6 show, which leaves 11.
        for (const auto &row : mapping.rowWidgets)
            hiddenCombos += row.combo->isHidden() ? 1 : 0;
        QCOMPARE(hiddenCombos, 11);
    }

    void declaredRowsOfThePackage()
    {
        // The shipped package declares its rows; a selection text lists the labels a source
        // fills.
        CParserSettings mapping(data.get(),
                                QStringLiteral("NEW_SCRIPT;Title;Authors;Pages;"),
                                nullptr,
                                false);
        // Makes sure the row exists, since the loop below checks only the rows it finds.
        QVERIFY(names(mapping.rows).contains("Authors"));
        for (const ParserFieldMap &row : mapping.rows) {
            // Links and Image are not in the selection text but show all the same; a row outside
            // these five must be hidden.
            const bool shouldShow = row.name == "Title" || row.name == "Authors"
                                    || row.name == "Pages" || row.name == "Links"
                                    || row.name == "Image";
            QCOMPARE(!row.isHide, shouldShow);
        }
        // The declared list of names can be tied to the Authors field.
        for (const auto &row : mapping.rowWidgets) {
            if (row.name == "Authors")
                QCOMPARE(row.combo->currentData().toString(), QStringLiteral("authors"));
        }
    }

    // The usual rule joins the words with capitals: "Last issue date" becomes setLastIssueDate.
    // Authors, ISBN / ID and Composition have setters that do not follow it, and a label that is
    // not in the table gives an empty string.
    void setterNames_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("setter");
        QTest::newRow("words") << "Print run"
                               << "PTools.setPrintRun";
        QTest::newRow("three words") << "Last issue date"
                                     << "PTools.setLastIssueDate";
        QTest::newRow("authors") << "Authors"
                                 << "PTools.setAddAuthor";
        QTest::newRow("isbn") << "ISBN / ID"
                              << "PTools.setIsbn";
        QTest::newRow("composition") << "Composition"
                                     << "PTools.setCompositions";
        QTest::newRow("title is not in the table") << "Title"
                                                   << "";
    }
    void setterNames()
    {
        QFETCH(QString, label);
        QFETCH(QString, setter);
        QCOMPARE(CParserSettings::setterName(label), setter);
    }

    void missingFieldShowsNone()
    {
        CDataFile bare(nullptr, settings.get());
        SkCollectionBuilder(&bare).emptyTemplate();
        SkCollectionBuilder(&bare).addField(CDataFile::FT_STRING, QStringLiteral("title"));
        {
            CParserSettings mapping(&bare, QString(), nullptr, false);
            // The row keeps its default key even though this collection has no such field; only
            // the combo box falls back to None, its first entry.
            QCOMPARE(mapping.rows.at(2).idName, QStringLiteral("rating"));
            QCOMPARE(mapping.rowWidgets.at(2).combo->currentIndex(), 0);
            QCOMPARE(mapping.rowWidgets.at(2).combo->currentText(), QStringLiteral("None"));
        }
        const QStringList entries = bare.options.value("parserSetting").split("[#]");
        // What is stored follows the combo box and not the row, so None becomes an empty last
        // part, while Title, whose field exists, keeps its key.
        QCOMPARE(entries.at(2), QStringLiteral("0[,]Rating[,]"));
        QCOMPARE(entries.at(0), QStringLiteral("2[,]Title[,]title"));
    }

    void sizeAndPictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void sizeAndPictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        CParserSettings mapping(data.get(), QString(), nullptr, false);
        QCOMPARE(mapping.findChild<QScrollArea *>()->widget()->size(), QSize(275, 490));
        // The full window height is checked only where the screen leaves room for it; on a lower
        // screen the window may be smaller than 545.
        if (QGuiApplication::primaryScreen()->availableGeometry().height() > 625)
            QCOMPARE(mapping.size(), QSize(285, 545));
        OnlineTest::store(&mapping, settings.get(), QStringLiteral("fieldmapping"));
        // Choosing a field in the window is what gets stored.
        QComboBox *series = mapping.rowWidgets.at(0).combo;
        // Entries are found by field key and not by their visible text.
        series->setCurrentIndex(series->findData(QStringLiteral("series")));
        mapping.close();
    }

    // The first window must be destroyed before the second is built, because the choice reaches
    // the options on destruction. The second then reads series from there in place of the default
    // title.
    void choiceIsStored()
    {
        {
            CParserSettings mapping(data.get(), QString(), nullptr, false);
            QComboBox *title = mapping.rowWidgets.at(0).combo;
            title->setCurrentIndex(title->findData(QStringLiteral("series")));
        }
        CParserSettings again(data.get(), QString(), nullptr, false);
        QCOMPARE(again.rows.at(0).idName, QStringLiteral("series"));
    }
};

SK_TEST_MAIN(TestParserSettings)
#include "tst_parsersettings.moc"
