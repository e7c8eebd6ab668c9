#pragma once

#include "cpersonlist.h"
#include "ctranslate.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CDateEdit;
class CImageManager;
class CStorage;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// Content of the "Authors Manager" window: the collection's persons sorted by last name on
// the left, one person's form on the right. Add, Apply, Delete and Clear change the
// collection's persons directly and mark it modified; there is nothing to cancel.
class CPersonsDlg : public QWidget
{
    Q_OBJECT
public:
    CPersonsDlg(QWidget *parent, CStorage *storage, CAppSettings *settings, CDataFile *data);
    ~CPersonsDlg() override;

    // The country names offered to every person, in the order the selector lists them.
    static const QStringList &builtInCountries();
    // The selector's entries: the built-in names and every country the persons name, sorted
    // (case-sensitive) without repeats.
    static QStringList countryEntries(const CPersonList &persons);
    // The order of the list: lower-cased last names.
    static bool lessByLastName(const CPersonData &a, const CPersonData &b);
    // Sorts the persons by last name, ignoring case; persons with equal keys keep their order.
    static void sortPersons(CPersonList &persons);

    void setupWindow();
    void fillPersonList();
    // Copies the form into a person (every member but the two extra texts and the new mark).
    void readForm(CPersonData &person) const;
    // A date editor's date packed (year << 16 | month << 8 | day, a missing part 0), and a
    // packed date shown in an editor (0: every part missing).
    static int readDate(const CDateEdit *edit);
    static void showDate(CDateEdit *edit, int packed);

    QListWidget *personList = nullptr;
    QWidget *form = nullptr;
    QLineEdit *firstNameEdit = nullptr;
    QLineEdit *lastNameEdit = nullptr;
    QLineEdit *pseudonymEdit = nullptr;
    QPlainTextEdit *linksEdit = nullptr;
    QPlainTextEdit *bioEdit = nullptr;
    QPlainTextEdit *infoEdit = nullptr;
    CDateEdit *bornEdit = nullptr;
    CDateEdit *diedEdit = nullptr;
    QComboBox *genderCombo = nullptr;
    QComboBox *countryCombo = nullptr;
    CImageManager *photoManager = nullptr;
    // Opens a picture file and stores it in the image store as a photo of the form.
    QList<QLabel *> labels;
    QLabel *pseudonymLabel = nullptr;

    QPushButton *applyButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *closeButton = nullptr;

    CDataFile *dataFile = nullptr;
    CStorage *storage = nullptr;
    CAppSettings *settings = nullptr;
    const CTranslationTable *langTable = nullptr;

public slots:
    void OnHide();
    void OnOk();
    void OnAdd();
    void OnApply();
    void OnDelete();
    void OnClear();
    void OnChangeTab(QListWidgetItem *current, QListWidgetItem *previous);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The person shown by the list's current row, or -1 for none.
    int currentPerson() const;
    // False, after telling the user, while a date editor shows a date it did not accept.
    bool datesAccepted();
    // Places the buttons, the list and the form for the content's size.
    void layoutContent();
};
