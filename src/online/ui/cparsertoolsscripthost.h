/*
 * Declares the object through which parser scripts reach a CParserTools. Q_INVOKABLE enters each
 * script method in the Qt meta-object, where it is found by name at run time, so a rename here
 * still compiles but breaks the scripts that use the old name. The one field is the pointer to the
 * tools object: result lists, saved strings and found values have no storage in this class.
 */
#pragma once

#include <QObject>
#include <QString>

class CParserTools;

// What the page scripts of a parser window see as "PTools": the element and text helpers,
// the result lists, picture downloads and the setters of found values, and nothing more. The
// window itself (its slots, children, files and network managers) stays out of the scripts'
// reach.
class CParserToolsScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit CParserToolsScriptHost(CParserTools *tools);

    // --- element helpers ---
    Q_INVOKABLE QString getWebTagName() const;
    // The meta-object also lists a shorter form for a default argument, so a script may pass the
    // name alone. elementIsNull, getPWebTagName and getPAttribute have no such default and need n
    // spelled out.
    Q_INVOKABLE QString getAttribute(const QString &name, int n = 1) const;
    Q_INVOKABLE QString getPlainText(int n = 1) const;
    // An int, as in startsWith, endsWith and chrIsDigit, while strContains and isAddVal return
    // bool. Scripts see a number or a boolean accordingly, so changing the type would alter strict
    // comparisons: 1 === true is false in ECMAScript.
    Q_INVOKABLE int elementIsNull(int n) const;
    Q_INVOKABLE QString getPWebTagName(int n) const;
    Q_INVOKABLE QString getPAttribute(const QString &name, int n) const;

    // --- text helpers ---
    Q_INVOKABLE int indexOf(const QString &s, const QString &sub, int n = 0) const;
    Q_INVOKABLE QString truncate(const QString &s, int n) const;
    Q_INVOKABLE int strSize(const QString &s) const;
    // ECMAScript has no character type, so a single character travels as a string, here and into
    // chrIsDigit.
    Q_INVOKABLE QString strAt(const QString &s, int i) const;
    Q_INVOKABLE QString simplified(const QString &s) const;
    Q_INVOKABLE int startsWith(const QString &s, const QString &p) const;
    Q_INVOKABLE int endsWith(const QString &s, const QString &p) const;
    Q_INVOKABLE int splitSize(const QString &sep, const QString &text, int n = 1) const;
    // The text comes first here but second in splitSize. Both are strings, so a swapped pair
    // raises no type error.
    Q_INVOKABLE QString splitAt(const QString &text, const QString &sep, int i, int n = 1) const;
    Q_INVOKABLE QString replace(const QString &s, const QString &before, const QString &after) const;
    Q_INVOKABLE int chrIsDigit(const QString &s) const;
    Q_INVOKABLE QString strLower(const QString &s) const;
    Q_INVOKABLE QString strLeft(const QString &s, int n) const;
    Q_INVOKABLE QString strRight(const QString &s, int n) const;
    Q_INVOKABLE QString strChop(const QString &s, int n) const;
    Q_INVOKABLE QString strNumOnly(const QString &s) const;
    Q_INVOKABLE QString strMid(const QString &s, int pos, int len = -1) const;
    Q_INVOKABLE bool strContains(const QString &s, const QString &sub, int n = 0) const;
    Q_INVOKABLE void strSave(int k, const QString &v);
    Q_INVOKABLE QString strGet(int k);
    Q_INVOKABLE void outDebug(const QString &text) const;
    Q_INVOKABLE void outDebug(int number) const;

    // --- duplicate guard and search state ---
    Q_INVOKABLE bool isAddVal(const QString &key, const QString &v, int n = 0) const;
    Q_INVOKABLE void addCheckVal(const QString &key, const QString &v);
    Q_INVOKABLE QString getRecName() const;
    Q_INVOKABLE QString getRecCode() const;
    Q_INVOKABLE void setUrlScr(const QString &url);

    // --- result lists and pictures ---
    Q_INVOKABLE void appendToAhref(const QString &s);
    Q_INVOKABLE void appendToAhreftext(const QString &s);
    Q_INVOKABLE void appendToAhrefi(const QString &s);
    // Unlike the three calls above it takes no argument, so a script cannot hand it the text to
    // append.
    Q_INVOKABLE void appendToAhrefpx();
    // Returns nothing: the script gets neither the picture nor word of whether the download
    // worked.
    Q_INVOKABLE void getImg(const QString &url);
    Q_INVOKABLE void getImg2(const QString &url);
    // A further page of a collection site, loaded by the add window.
    Q_INVOKABLE void slotLoadCollectPage(const QString &url);

    // --- found values ---
    Q_INVOKABLE void setRating(const QString &text);
    // The only setter in this group with a second argument; a script that passes just the name
    // gets check as true.
    Q_INVOKABLE void setAddAuthor(const QString &name, bool check = true);
    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setFormat(const QString &text);
    Q_INVOKABLE void setPublisher(const QString &text);
    Q_INVOKABLE void setEdition(const QString &text);
    Q_INVOKABLE void setYear(const QString &text);
    Q_INVOKABLE void setDate(const QString &text);
    Q_INVOKABLE void setLang(const QString &text);
    Q_INVOKABLE void setIsbn(const QString &text);
    Q_INVOKABLE void setDescr(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setCountry(const QString &text);
    Q_INVOKABLE void setWeight(const QString &text);
    Q_INVOKABLE void setSize(const QString &text);
    Q_INVOKABLE void setCode(const QString &text);
    Q_INVOKABLE void setSeries(const QString &text);
    Q_INVOKABLE void setPerforations(const QString &text);
    Q_INVOKABLE void setDenomination(const QString &text);
    Q_INVOKABLE void setColor(const QString &text);
    Q_INVOKABLE void setEmission(const QString &text);
    Q_INVOKABLE void setPrinting(const QString &text);
    Q_INVOKABLE void setPrintRun(const QString &text);
    Q_INVOKABLE void setFaceValue(const QString &text);
    Q_INVOKABLE void setThemes(const QString &text);
    Q_INVOKABLE void setIssuedOn(const QString &text);
    Q_INVOKABLE void setLastIssueDate(const QString &text);
    Q_INVOKABLE void setDistribution(const QString &text);
    Q_INVOKABLE void setCompositions(const QString &text);
    Q_INVOKABLE void setMintage(const QString &text);
    Q_INVOKABLE void setEdgeVariety(const QString &text);
    Q_INVOKABLE void setCompositionDetails(const QString &text);
    Q_INVOKABLE void setVariants(const QString &text);
    Q_INVOKABLE void setUsage(const QString &text);
    Q_INVOKABLE void setParts(const QString &text);
    Q_INVOKABLE void setMinifigures(const QString &text);
    Q_INVOKABLE void setCompany(const QString &text);
    Q_INVOKABLE void setManufacturer(const QString &text);
    Q_INVOKABLE void setLocation(const QString &text);
    Q_INVOKABLE void setArtist(const QString &text);
    Q_INVOKABLE void setSubtype(const QString &text);
    Q_INVOKABLE void setType(const QString &text);
    Q_INVOKABLE void setRarity(const QString &text);
    Q_INVOKABLE void setSet(const QString &text);
    Q_INVOKABLE void setGame(const QString &text);
    Q_INVOKABLE void setNumber(const QString &text);
    Q_INVOKABLE void setSubject(const QString &text);
    Q_INVOKABLE void setBrand(const QString &text);
    Q_INVOKABLE void setBeverage(const QString &text);
    Q_INVOKABLE void setUse(const QString &text);
    Q_INVOKABLE void setProductLine(const QString &text);
    Q_INVOKABLE void setPages(const QString &text);

private:
    // A raw pointer that the implicit destructor does not delete; it has to stay valid for as long
    // as a script can call the host. In the const methods only the pointer itself is const, so
    // they can still change the object behind it.
    CParserTools *tools;
};
