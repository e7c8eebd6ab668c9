/*
 * Opens the template editor, the field, formula and page dialogs one after another, saves a
 * picture of each and fails if the look check reports anything. One collection and one settings
 * object are built at the start and serve both theme runs, so what a run changes in them is still
 * there in the next. The dialogs are opened without the editor, and the code here fills in the
 * inputs they need before they are shown. Each window passes through store(), which does the
 * showing, the picture and the check.
 */
#include "cformuladlg.h"
#include "cformuladlgwin.h"
#include "ctefielddlg.h"
#include "ctefielddlgwin.h"
#include "ctepagedlg.h"
#include "ctepagedlgwin.h"
#include "ctepageitem.h"
#include "sklookcheck.h"
#include "sktestenv.h"
#include "templatetestsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

// The template editor and its dialogs in two colour themes, photographed for review and
// checked for what a user would see amiss.
class TestTemplatePictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Holds a pointer to settings, so it is declared after it: members are destroyed in reverse
    // order, and the collection goes first.
    std::unique_ptr<CDataFile> data;

    // The theme's name in lower case and without spaces, fit for a file name.
    QString themeName() const
    {
        return settings->theme->themeNames.at(settings->theme->currentTheme())
                .toLower()
                .remove(QLatin1Char(' '));
    }

    // The picture is saved before the look is checked, so a window with faults still leaves its
    // image behind. A failed check leaves this helper but not the calling test, which goes on to
    // the remaining windows.
    void store(QWidget *window, const QString &name)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The theme is part of the file name, which keeps the second run from overwriting the
        // pictures of the first.
        const QString path = SkTest::outputPath(QStringLiteral("template")) + QLatin1Char('/')
                             + name + QLatin1Char('-') + themeName() + QStringLiteral(".png");
        QVERIFY(window->grab().save(path));
        const QStringList faults = SkLook::faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
    }

    // Sets up the dialog for a copy of the given field. The list of all fields is handed over as a
    // pointer into data, so data must outlive the returned window.
    std::unique_ptr<CTEFieldDlgWin> fieldDialog(const CDataFile::sfielddata &field)
    {
        std::unique_ptr<CTEFieldDlgWin> win(new CTEFieldDlgWin(data.get(), settings.get(), nullptr));
        CTEFieldDlg *dlg = win->content;
        dlg->typeCodes = {CDataFile::FT_NUMBER,   CDataFile::FT_INTEGER,       CDataFile::FT_DATE,
                          CDataFile::FT_STRING,   CDataFile::FT_TEXT,          CDataFile::FT_CATEGORY,
                          CDataFile::FT_FIXEDCATEGORY, CDataFile::FT_TAGS,     CDataFile::FT_RATING,
                          CDataFile::FT_LOCATION, CDataFile::FT_TIME,          CDataFile::FT_FORMULA,
                          CDataFile::FT_IMAGELIST};
        // Authors is offered as a type just for a field that already has it.
        if (field.type == CDataFile::FT_AUTHORS)
            dlg->typeCodes << CDataFile::FT_AUTHORS;
        dlg->field = field;
        dlg->templateFields = &data->fields;
        // Comes last, because it fills the dialog from the members set above.
        dlg->initFromField();
        return win;
    }

private slots:
    void initTestCase()
    {
        settings = makeTemplateSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        fillBookCollection(*data, 3);
        data->dateFormat = QStringLiteral("dd/MM/yyyy");
        // Icon files are numbered from 1, so page 0 takes grp1.png.
        for (int i = 0; i < data->pages.size(); ++i)
            data->pages[i].icon = QIcon(settings->imagesFolder + QStringLiteral("grp%1.png").arg(i + 1));
    }

    // The numbers are theme indexes for setTheme(). The row names are labels for the test log; the
    // file names use the theme's own name.
    void windows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }

    void windows()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);

        // The editor on each page of the standard template, with a selected box.
        {
            auto win = openTemplateEditor(data.get(), settings.get());
            CTmplEditor *editor = win->content;
            for (int page = 0; page < editor->pageBox->count(); ++page) {
                editor->pageBox->setCurrentIndex(page);
                // Selected after the page switch, since the editor holds boxes for the shown page
                // and their indexes start again there.
                editor->selectBox(page == 0 ? 5 : 1, true);
                store(win.get(), QStringLiteral("editor-page%1").arg(page + 1));
            }
        }

        // The field dialog for each type, with the field's own values where it has them.
        const QList<int> types = {CDataFile::FT_NUMBER,   CDataFile::FT_INTEGER,
                                  CDataFile::FT_DATE,     CDataFile::FT_STRING,
                                  CDataFile::FT_TEXT,     CDataFile::FT_IMAGELIST,
                                  CDataFile::FT_CATEGORY, CDataFile::FT_FIXEDCATEGORY,
                                  CDataFile::FT_TAGS,     CDataFile::FT_RATING,
                                  CDataFile::FT_AUTHORS,  CDataFile::FT_FORMULA,
                                  CDataFile::FT_LOCATION, CDataFile::FT_TIME};
        for (const int type : types) {
            // The index of a field of this type in the collection, or -1, in which case a sample
            // field is made up below.
            const int existing = data->findFieldByType(type);
            CDataFile::sfielddata field;
            if (existing >= 0) {
                field = data->fields.at(existing);
            } else {
                field.type = type;
                field.key = QStringLiteral("sample");
                field.title = CDataFile::getTypeName(type);
                if (type == CDataFile::FT_FORMULA)
                    field.values = {QStringLiteral("f_price * f_quantity")};
            }
            auto win = fieldDialog(field);
            store(win.get(), QStringLiteral("field-%1")
                                     .arg(CDataFile::getTypeName(type).toLower().remove(' ')));
        }

        // The style options: fonts, colours and alignments of name and value in the preview.
        {
            // A copy, so the style options set here reach the dialog but not the collection that
            // the other pictures use. "Title/" options style the field's name and "Edit/" options
            // its value.
            CDataFile::sfielddata field = data->fields.at(data->findFieldByKey("rating"));
            field.options.insert(QStringLiteral("Title/Font"),
                                 QFont(QStringLiteral("DejaVu Serif"), 13, QFont::Bold).toString());
            field.options.insert(QStringLiteral("Title/Color"), QStringLiteral("#8b1a1a"));
            field.options.insert(QStringLiteral("Title/Align"), QStringLiteral("right"));
            field.options.insert(QStringLiteral("Edit/Color"), QStringLiteral("#2060c0"));
            auto win = fieldDialog(field);
            store(win.get(), QStringLiteral("field-style-rating"));
            CDataFile::sfielddata text = data->fields.at(data->findFieldByKey("publ"));
            // Fonts are stored as QFont's own text form; the last argument makes this one italic.
            text.options.insert(QStringLiteral("Edit/Font"),
                                QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Normal, true).toString());
            text.options.insert(QStringLiteral("Edit/Color"), QStringLiteral("#006400"));
            text.options.insert(QStringLiteral("Edit/Align"), QStringLiteral("center"));
            auto second = fieldDialog(text);
            store(second.get(), QStringLiteral("field-style-category"));
        }

        // The formula editor as the item editor opens it.
        {
            SkCollectionBuilder b(data.get());
            // The collection is shared by both themes: a field added in the first run is found by
            // the second and not added twice.
            int f = data->findFieldByKey(QStringLiteral("total"));
            if (f < 0)
                f = b.addField(CDataFile::FT_FORMULA, QStringLiteral("total"),
                               {QStringLiteral("f_price * 2")});
            data->fields[f].title = QStringLiteral("Total");
            // The dialog is given the field's index, so the field must be in the collection by
            // now.
            CFormulaDlgWin win(data.get(), settings.get(), f, nullptr);
            win.content->OnDefaultBut();
            store(&win, QStringLiteral("formula"));
        }

        // The page dialog, editing the first page.
        {
            CTEPageDlgWin win(data.get(), settings.get(), nullptr);
            CTEPageDlg *dlg = win.content;
            dlg->titleEdit->setText(data->pages.at(0).name);
            // Passing the list as parent appends the item and gives the list ownership. The page's
            // present icon comes first as "Current", followed by three to choose from, which makes
            // four rows.
            new QListWidgetItem(data->pages.at(0).icon, QStringLiteral("Current"), dlg->iconList);
            for (int i = 1; i <= 3; ++i)
                new QListWidgetItem(QIcon(settings->imagesFolder + QStringLiteral("grp%1.png").arg(i)),
                                    QStringLiteral("Icon %1").arg(i), dlg->iconList);
            dlg->iconList->setCurrentRow(0);
            store(&win, QStringLiteral("page"));
        }
    }
};

SK_TEST_MAIN(TestTemplatePictures)
#include "tst_templatepictures.moc"
