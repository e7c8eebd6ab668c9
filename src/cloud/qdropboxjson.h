#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// A small reader and writer of the JSON texts the cloud-storage service answers with. It keeps
// a table of keys with typed raw values: flat objects, objects nested in objects, and arrays
// kept as raw text that getArray splits into elements. Strings keep their quotes and escapes.
// Copies go through the text form.
class QDropboxJson : public QObject
{
    Q_OBJECT
public:
    enum ValueType {
        IntValue = 0,
        StringValue = 1,
        ObjectValue = 2,
        ArrayValue = 3,
        DoubleValue = 4,
        BoolValue = 5,
        UIntValue = 6,
        UnknownValue = 7,
    };

    explicit QDropboxJson(QObject *parent = nullptr);
    QDropboxJson(const QString &text, QObject *parent = nullptr);
    QDropboxJson(const QDropboxJson &other);
    ~QDropboxJson() override;

    void parse(const QString &text);
    bool isValid() const { return valid; }
    bool isAnonymousArray() const { return anonymousArray; }

    bool hasKey(const QString &key) const;
    ValueType valueType(const QString &key) const;

    qint64 getInt(const QString &key, bool force = false) const;
    quint64 getUInt(const QString &key, bool force = false) const;
    double getDouble(const QString &key, bool force = false) const;
    bool getBool(const QString &key, bool force = false) const;
    QString getString(const QString &key, bool force = false) const;
    // Dates as the service writes them, "Sat, 21 Aug 2010 22:31:20 +0000"; the result is in UTC.
    QDateTime getTimestamp(const QString &key, bool force = false) const;
    // The nested object of a key, owned by this object; null when the key holds none.
    QDropboxJson *getJson(const QString &key) const;
    QStringList getArray(const QString &key, bool force = false) const;
    // The elements of an object read from an array text ("[...]"); empty otherwise.
    QStringList getArray() const;

    void setInt(const QString &key, qint64 value);
    void setUInt(const QString &key, quint64 value);
    void setDouble(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void setString(const QString &key, const QString &value);
    void setTimestamp(const QString &key, const QDateTime &value);
    void setJson(const QString &key, const QDropboxJson &value);

    QString toText() const;
    void clear();
    // 0 when both hold the same keys with the same types and texts, 1 otherwise.
    int compare(const QDropboxJson &other) const;

    // Nested objects deeper than this make the text invalid (keeps hostile input from
    // exhausting the stack).
    static constexpr int maxDepth = 64;

protected:
    // Copies the content of another object through its text form.
    void assignFrom(const QDropboxJson &other);
    void setValid(bool value) { valid = value; }

private:
    struct Entry
    {
        QChar type;
        QString *text = nullptr;
        QDropboxJson *object = nullptr;
    };

    void parseAt(const QString &text, int depth);
    void store(const QString &key, const QString &value);
    void replace(const QString &key, const Entry &entry);
    static void release(Entry &entry);
    static QChar classify(const QString &value);
    const Entry *find(const QString &key) const;

    bool valid = false;
    QMap<QString, Entry> table;
    bool anonymousArray = false;
};
