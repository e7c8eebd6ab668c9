/*
 * Gives package scripts their view of a lookup: they hand over declarations through the setters
 * and read the state of the search back as properties. CScriptRunner::prepare() passes a host to
 * the sandbox, which finds its members through Qt's meta-object and lists their names for the
 * worker. Names and signatures here are therefore a contract with the scripts: renaming a method
 * compiles cleanly, yet breaks the scripts that call it. Sole state is the pointer to the engine
 * behind it.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Script;

// What the lookup engine's package scripts see as "PTools": the declarations, addresses,
// results and search state that the scripts are meant to reach, and nothing more. The engine
// itself, its slots, its network managers and its readers stay out of the scripts' reach.
class CLookupScriptHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchName READ searchName)
    Q_PROPERTY(QString searchCode READ searchCode)
    Q_PROPERTY(QString catName READ catName)
    Q_PROPERTY(QString catNameAmazon READ catName)
    Q_PROPERTY(QString langCodeColnect READ langCode)
    Q_PROPERTY(QString langCodeAmazon READ langCode)
    Q_PROPERTY(QString langCode READ langCode)
    Q_PROPERTY(QStringList rowsData READ rowsData)
    Q_PROPERTY(QString resImage READ resImage)
    Q_PROPERTY(QString operation READ operation)
    Q_PROPERTY(QString responseGroup READ responseGroup)
    Q_PROPERTY(QString searchIndex READ searchIndex)
    Q_PROPERTY(QString service READ empty)
    Q_PROPERTY(QString timestamp READ timestamp)
    Q_PROPERTY(QString version READ empty)
    Q_PROPERTY(QString signature READ empty)
    Q_PROPERTY(QString idType READ idType)
    Q_PROPERTY(QString itemId READ itemId)
    Q_PROPERTY(QString login READ login)
    Q_PROPERTY(QString typeCollect READ typeCollect)
    Q_PROPERTY(QVariant detailData READ detailData WRITE setDetailData)
    Q_PROPERTY(QStringList listFields READ listFields WRITE setListFields)
    Q_PROPERTY(QStringList extraKeys READ extraKeys WRITE setExtraKeys)
    Q_PROPERTY(QString requestDetail READ requestDetail WRITE setRequestDetail)
public:
    explicit CLookupScriptHost(Script *engine);

    Q_INVOKABLE QString utf16ToString(const QString &text) const;
    Q_INVOKABLE void setParserLangColnect(const QVariantMap &defaults, const QVariantMap &all);
    Q_INVOKABLE void setParserLangAmazon(const QVariantMap &all);
    // Takes its two maps in the opposite order to setParserLangColnect(), where the defaults come
    // first. Both are plain maps, so swapped arguments fit the signature equally well and nothing
    // reports the mix-up.
    Q_INVOKABLE void setParserLang(const QVariantMap &all, const QVariantMap &defaults);
    Q_INVOKABLE void setParserLang(const QVariantMap &all);
    Q_INVOKABLE void setParserList(const QVariantList &list);
    // The sites ("https://host[:port]") that the package's sources reach; no other is asked for.
    Q_INVOKABLE void setParserSites(const QVariantList &sites);
    Q_INVOKABLE void setParserIndex(const QVariantMap &map);
    Q_INVOKABLE void setParserListColnect(const QVariantMap &map);
    Q_INVOKABLE void setParserListAmazon(const QVariantMap &map);
    // The overloads differ only in length. The sandbox picks the longest one that the arguments
    // can fill: two texts rule out this one and reach the overload with two parameters, while a
    // fourth argument would be dropped.
    Q_INVOKABLE void setRequest(const QString &a, const QString &b, const QString &c);
    Q_INVOKABLE void setRequest(const QString &a, const QString &b);
    Q_INVOKABLE void setRequest(const QString &a);
    Q_INVOKABLE void setRequestAmazonCommon(const QString &url);
    Q_INVOKABLE void setRequestAmazonDetail(const QString &url);
    Q_INVOKABLE void setSearchResult(const QVariantList &images,
                                     const QVariantList &names,
                                     const QVariantList &ids);
    Q_INVOKABLE void setFields(const QVariantMap &map, const QString &url2, const QString &url3);
    Q_INVOKABLE void setFieldsColnect(const QString &category);
    // A script that passes a number instead of a text still gets here: the sandbox turns 12 into
    // "12" before the call.
    Q_INVOKABLE QString toBase64(const QString &hex) const;
    Q_INVOKABLE void setParserSel(const QVariantList &fields);
    Q_INVOKABLE void setFieldsSetTmp(const QVariantList &list);
    Q_INVOKABLE void setReg(const QString &pattern, const QString &valuePattern);
    Q_INVOKABLE QString getHtmlPage() const;
    Q_INVOKABLE void setCountry(const QVariant &value);
    Q_INVOKABLE void setTheme(const QVariant &value);
    Q_INVOKABLE void setDescription(const QVariant &value);
    Q_INVOKABLE void setWatermark(const QVariant &value);
    Q_INVOKABLE void setFieldsRequest(const QString &url);
    Q_INVOKABLE void scriptLog(const QVariant &value) const;
    // The engine's public slots that scripts may call.
    Q_INVOKABLE void setTypeOperation(const QString &source);
    Q_INVOKABLE void setLang(const QString &name);
    Q_INVOKABLE void abort();

    // The getters are not invokable, so scripts reach them only as the properties above. Some
    // share a getter: langCode, langCodeColnect and langCodeAmazon give the same value.
    QString searchName() const;
    QString searchCode() const;
    QString catName() const;
    QString langCode() const;
    QStringList rowsData() const;
    QString resImage() const;
    QString operation() const;
    QString responseGroup() const;
    QString searchIndex() const;
    QString empty() const { return QString(); }
    QString timestamp() const;
    QString idType() const;
    QString itemId() const;
    QString login() const;
    QString typeCollect() const;
    QVariant detailData() const;
    // Runs when a script assigns to the property. The sandbox first converts the value to the
    // property's type, so list properties receive a QStringList even though the script sent a
    // general list.
    void setDetailData(const QVariant &value);
    QStringList listFields() const;
    void setListFields(const QStringList &list);
    QStringList extraKeys() const;
    void setExtraKeys(const QStringList &list);
    QString requestDetail() const;
    void setRequestDetail(const QString &url);

    // The code paths of the declarations, shared with the engine's tests.
    static QString base64ForQuery(const QString &hex);
    static QString cleanBlock(const QVariant &value, bool *changed);

private:
    // Not deleted with the host: the class declares no destructor, and a raw pointer owns nothing.
    Script *engine;
};
