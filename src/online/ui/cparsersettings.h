#pragma once

#include "parserfieldmap.h"

#include <QDialog>
#include <QList>
#include <QString>

class CAppSettings;
class CDataFile;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The field mapping of a collection: for each output label of the parsers, the collection
// field that receives the found text. Built with a collection it reads the stored mapping
// ("parserSetting" for adding items, "parserUpdaterSetting" for the updater), reconciles it
// with the default rows and fills `rows`; shown, it is the "Parser Settings" window; destroyed,
// shown or not, it writes the choices of its combo boxes back into the collection's options.
class CParserSettings : public QDialog
{
    Q_OBJECT
public:
    CParserSettings(CDataFile *data, const QString &script, QWidget *parent, bool updater);
    ~CParserSettings() override;

    struct RowWidget
    {
        QString name;
        QComboBox *combo = nullptr;
        int type = -1;
    };

    QList<ParserFieldMap> rows;
    QList<RowWidget> rowWidgets;
    QString settingsKey;

    // The stored form: entries "type[,]name[,]idName" joined by "[#]".
    static QList<ParserFieldMap> readRows(const QString &text);
    static QList<ParserFieldMap> defaultRows();
    static QList<ParserFieldMap> reconcile(const QList<ParserFieldMap> &stored,
                                           const QList<ParserFieldMap> &defaults);
    // The package setter that writes a label ("PTools.setPrintRun"); empty for other labels.
    static QString setterName(const QString &label);
    // Whether a field of that type can receive the values of a row of that type code.
    static bool offers(int rowType, int fieldType);
    // The rows the user's parser package declares.
    static QList<ParserFieldMap> declaredRows(CAppSettings *settings);

private:
    CDataFile *collection;
    QPushButton *doneButton = nullptr;
    QScrollArea *scrollArea = nullptr;
    QFrame *frame = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
};
