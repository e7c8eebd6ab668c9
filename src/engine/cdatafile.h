#pragma once

#include "cimageitem.h"
#include "cpersonlist.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QScriptEngine>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class CAppSettings;
class CDiskSpace;
class CProgress;
class CStorage;
struct CollectionInfo;
class QDataStream;
class QObject;

// The open collection: its template, items, authors, filters, formats, layouts and view state.
// The central widget owns exactly one for the program's life; "nothing open" is a state of it.
// Short-lived header-only instances read the headers of collection files for lists.
class CDataFile
{
public:
    enum FIELD_TYPE {
        FT_NUMBER = 0,
        FT_INTEGER = 1,
        FT_DATE = 2,
        FT_STRING = 3,
        FT_TEXT = 4,
        FT_IMAGELIST = 6,
        FT_CATEGORY = 7,
        FT_FIXEDCATEGORY = 8,
        FT_TAGS = 9,
        FT_RATING = 10,
        FT_ICON = 11,
        FT_NOEDITOR = 12,
        FT_AUTHORS = 13,
        FT_FORMULA = 14,
        FT_LOCATION = 15,
        FT_TIME = 16
    };

    enum FILTERS_OP {
        OP_EQUAL = 1,
        OP_NOTEQUAL = 2,
        OP_CONTAINS = 3,
        OP_NOTCONTAINS = 4,
        OP_GREATER = 5,
        OP_GREATEROREQUAL = 6,
        OP_LESS = 7,
        OP_LESSOREQUAL = 8,
        OP_STARTSWITH = 9,
        OP_ENDSWITH = 10
    };

    // Link of a filter condition to what precedes it.
    enum FILTER_LINK {
        LINK_OR = 1,
        LINK_ORNOT = 2,
        LINK_AND = 3,
        LINK_ANDNOT = 4,
        LINK_NEGATEALL = 6
    };

    // The kind of value object that a field type holds (see slinedata).
    enum VALUE_KIND {
        VK_NONE,
        VK_DOUBLE,
        VK_INT,
        VK_TEXT,
        VK_IMAGELIST,
        VK_TAGS,
        VK_ICON,
        VK_AUTHORS,
        VK_FORMULA,
        VK_LOCATION
    };
    static VALUE_KIND valueKind(int type);

    static constexpr int fileVersion = 535;

    using simageitem = CImageItem;
    using ImageList = QList<simageitem>;

    struct siconvalue
    {
        int number = 0;
        qint64 previewKey = 0;
        QList<QImage> previews; // memory only, filled from the preview cache
    };

    struct sformulavalue
    {
        double number = 0.0;
        QString text;
        QString expression; // "" means the field's default expression
        int spareNumber = 0;
        QString spareText;
    };

    struct slocationvalue
    {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    // One item. Each value is a heap object whose kind follows its field's type code:
    // double (Number), int (Integer, Date, Rating, 12, Time), QString (String, Text, Category,
    // Fixed Category), ImageList, QList<int> (Tags: indexes into the field's values),
    // siconvalue, QStringList (Authors), sformulavalue, slocationvalue; null for code 5 and
    // unknown codes. Made by newValue only, and freed by deleteValue, which knows each value's
    // kind without the field list.
    struct slinedata
    {
        QVector<void *> values;
        QDateTime modified;
        quint64 uniqueId = 0;
        int itemId = 0;
        bool flag = false;
    };

    struct sfielddata
    {
        int type = -1;
        QString title;
        QString secondTitle;
        QString key;
        QVector<QString> values;
        int gridPosition = 100;
        int spareNumber = 0;
        int page = 0;
        int cells[4] = {0, 0, 0, 0};
        int cellSizes[4] = {0, 0, 0, 0};
        int gridWidth = 80;
        int gridFlag = 0;
        int previewOrder = 100;
        int previewArea = 0;
        int previewStyle = 0;
        int flags = 0; // bit 0 currency, bit 1 formula keeps a text result
        QString style;
        signed char gridAlignment = 0;
        bool tagFilterOn = false; // not stored
        QStringList tagFilterValues; // not stored
        QMap<QString, QString> options;
    };

    struct spage
    {
        QString name;
        QIcon icon;
    };

    struct sgridcolumn
    {
        QString title;
        QString key;
        QString secondTitle;
        QVector<QString> values;
        int fieldIndex = 0;
        int gridPosition = 0;
        int width = 0;
        int type = 0;
        int gridFlag = 0;
    };

    struct sfiltercond
    {
        int link = LINK_AND;
        int op = OP_EQUAL;
        int fieldIndex = 0;
        QString value;
        bool caseSensitive = false;
        QStringList searchFields; // quick-search settings only
        QVector<sfiltercond> subConditions; // a bracketed group when not empty
        bool result = false; // scratch space of the evaluation
    };

    struct sfilter
    {
        QVector<sfiltercond> conditions;
        QString name;
    };

    struct layoutItem
    {
        int area = 0;
        QString key;
        QColor titleColor;
        QColor valueColor;
        int order = 0;
        QFont titleFont;
        QFont valueFont;
        bool titleVisible = true;
        bool valueVisible = true;
        QString namePosition;
        QString alignment;
        QString imagePosition;
    };

    struct layoutType
    {
        QString name;
        QList<layoutItem> items;
        QString templateName;
    };

    CDataFile(CStorage *storage, CAppSettings *settings, bool headerOnly = false);
    ~CDataFile();
    CDataFile(const CDataFile &) = delete;
    CDataFile &operator=(const CDataFile &) = delete;

    // --- model ---
    void clear();
    bool isNull() const;
    bool isEmpty() const;
    void *newValue(int type) const;
    // Frees a value made by newValue as the kind it was made (null does nothing).
    static void deleteValue(void *value);
    void initRecord(slinedata *record);
    // Frees every value of the item, whatever the field list holds now.
    static void clearRecord(QVector<void *> &values);
    void copyRecord(const QVector<void *> &source, QVector<void *> &target);
    int findRecordIndex(int itemId) const;
    int findFieldByKey(const QString &key) const;
    static int findKeyInFields(const QVector<sfielddata> &fieldList, const QString &key);
    int findFieldByType(int type) const;
    static QString getTypeName(int type);
    void updateGridColumns();
    bool isOldVersion() const { return oldVersion; }
    QString resolveAuthor(const QString &name);

    // --- collection file ---
    void save(QDataStream &stream,
              const QString &folder,
              const QString &filePath,
              bool structureOnly,
              bool keepUnusedImages);
    int load(QDataStream &stream,
             const QString &folder,
             const QString &filePath,
             CProgress *progress);
    static bool readCollectionInfo(const QString &filePath,
                                   CollectionInfo *info,
                                   const QString &fallbackIconPath,
                                   const QByteArray *bytes = nullptr);
    // The file a path names once symbolic links are followed (the path itself when it is no
    // link). A collection opened through a link keeps its pictures beside the file it leads to,
    // and saving replaces that file.
    static QString followLinks(const QString &path);
    void writeRecord(QDataStream &stream, const slinedata *record) const;
    void readRecord(
            QDataStream &stream, slinedata *record, int version, int position, qint64 previewKey);
    // The work after an item's values were read: its previews and its formula fields.
    void finishRecord(slinedata *record, int position, qint64 previewKey);
    // False (and nothing changed) when no collection is open or the text holds characters
    // that the password cipher cannot keep.
    bool setPassword(const QString &text);
    bool checkPassword(const QString &typed, const QString &stored = QString()) const;

    // --- value texts, dates and number formats ---
    QString getValueText(const QVector<void *> &values, int fieldIndex, bool currency) const;
    static QString formatPartialDate(int year, int month, int day, const QString &mask);
    // A date as one int: year << 16 | month << 8 | day, 0 for a missing part. The year keeps its
    // sign, so the parts are shifted as unsigned numbers (shifting a negative int left is
    // undefined) and read back with unpackDate, never by division.
    static constexpr int packDate(int year, int month, int day)
    {
        return int((unsigned(year) << 16) | (unsigned(month) << 8) | unsigned(day));
    }
    static void unpackDate(int packed, int *year, int *month, int *day);
    double parseNumber(const QString &text) const;
    // The same reading in double precision (filters compare numbers with it).
    static double parseNumberExact(const QString &text);
    static QString decodeUnicodeEscapes(const QString &text);
    static QString highlightText(const CDataFile *collection,
                                 const QString &html,
                                 const QColor &colour);
    static QString highlightMatches(const QString &html,
                                    const QString &search,
                                    const QColor &colour);
    static QString makeHtmlText(const QString &text,
                                int alignment,
                                const QColor &colour,
                                const QFont &font);
    static QString uniqueFileName(const QString &basePath);
    static void waitMs(int milliseconds);

    // --- filters ---
    bool passesFilters(const QVector<void *> &values);
    bool checkFilter(const QVector<void *> &values, QVector<sfiltercond> &conditions);
    bool checkCondition(sfiltercond &condition, const QVector<void *> &values);
    void writeFilters(QDataStream &stream) const;
    bool readFilters(QDataStream &stream);

    // --- formulas ---
    double evaluateFormula(const QVector<void *> &values,
                           const QString &formula,
                           int itemCount,
                           bool *notANumber,
                           int position,
                           bool *failed = nullptr);
    // Stores the formula's result into that field of every item. False, with no item
    // changed, when there is no such Number, Integer or Rating field or when the formula
    // fails for any item.
    bool recalcField(const QString &formula, const QString &fieldKey);
    void computeFormulaField(QVector<void *> &values, int fieldIndex, int position);
    int updateFormulas(QVector<void *> &values, int position);

    // --- preview layouts ---
    // Whether a layout name typed by the user can be stored: not empty, none of the
    // separators of the layout text ("&", "#", "|"), and not the built-in layout's name.
    static bool isValidLayoutName(const QString &name);
    // Whether values of the type read as text: every type but pictures, icons and the field
    // without an editor. Those are the fields a search, a filter, a card or a report text can
    // use.
    static bool hasTextValue(int type);
    static bool getLayouts(const CDataFile *collection, QList<layoutType> &result);
    static void setLayouts(CDataFile *collection, const QList<layoutType> &list);
    void checkLayouts();
    void makeDefaultLayout();
    void convertLayouts(bool force);

    // --- backups and folders ---
    static bool copyFolder(const QString &source,
                           const QString &target,
                           CAppSettings *settings,
                           QObject *parent);
    static bool removeFolder(const QString &folder, CAppSettings *settings, QObject *parent);
    static bool removeDirRecursive(const QString &folder);
    void removeUnusedImages();
    bool isBackupDue() const;
    bool makeAutoBackup();
    bool makeManualBackup(const QString &targetFolder);
    bool backupCollectionFile(const QString &collectionPath, const QString &targetFolder);
    int restoreBackup(const QString &backupFilePath);
    // How free disk space is measured before a backup; null restores the volume's own
    // figures. Not owned. Tests install a double here.
    static void setDiskSpace(const CDiskSpace *space);
    // Base name of the open collection file, as backups name their folders after it.
    QString backupBaseName() const;

    // --- members: flag and decoded layouts ---
    bool maxImageSizeFlag = false;
    QList<layoutType> layouts;

    // --- stored document ---
    int passwordSet = 0;
    QString password;
    QString idText;
    QString name;
    int headerNumber = 0;
    QImage icon;
    QVector<sfielddata> fields;
    QVector<slinedata *> records;
    slinedata *defaultRecord = nullptr;
    QVector<spage> pages;
    QVector<sfilter> filters;
    CPersonList persons;
    int rowHeight = 0;
    QString extraText;
    int sortKey = 0;
    int categoryIndex = 0;
    int currencyPosition = 0;
    QString currencySymbol;
    int decimalsMode = 0;
    QString dateFormat = QStringLiteral("MM/dd/yyyy");
    QString statsVersion = QStringLiteral("0");
    QStringList statsSettings;
    QStringList cardViewState;
    QList<QByteArray> cardTemplates;
    QMap<QString, QString> options;
    QStringList layoutTexts;
    unsigned int currentLayout = 0;
    int nextItemId = 0;
    QString baseName;
    bool quickFilterOn = false;
    unsigned char previewCount = 1;
    unsigned char previewQuality = 2;
    QSize maxImageSize;

    // --- view state (not stored) ---
    // The preview leaves out the block of every field whose value is empty.
    bool hideEmptyFields = false;
    QImage smallIcon;
    QString currentFolder;
    int shownRecord = -1;
    bool modified = false;
    // Set when a field's default formula changed: the item editor's next Ok computes the
    // formulas of every item, and the views are refreshed in full afterwards.
    unsigned char recalcAllFormulas = 0;
    sfilter searchFilter;
    int activeFilter = 0;
    int lastFilter = 0;
    QList<sgridcolumn> gridColumns;

    // --- run time ---
    QImage noImage;
    CStorage *storage = nullptr;
    CAppSettings *settings = nullptr;
    QString fileName;
    QString folder;
    bool savePending = false;
    QScriptEngine scriptEngine;
    bool oldVersion = false;
    bool headerOnly = false;
};

// Merges a folder tree into another without overwriting anything already there. The target is
// created (one level) when missing; symbolic links are never copied or followed.
void copyDirFiles(const QString &source, const QString &target);
