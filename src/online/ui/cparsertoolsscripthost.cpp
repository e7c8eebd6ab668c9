/*
 * Forwards the calls of package scripts to the window that runs them, so that scripts reach a
 * chosen set of operations and not the widget itself. Element helpers, lists, pictures and the
 * duplicate guard act on that window's state, whereas the text helpers are static functions that
 * need none. The setters each store text under a fixed output label, which the collection's field
 * mapping later uses to pick a field. Their effects therefore stay in the window's found values
 * until it builds an item.
 */
#include "cparsertoolsscripthost.h"

#include "cparsertools.h"

#include <QDebug>

// The window is both parent and target, so the host does not outlive it. The pointer is used
// without a check and must not be null.
CParserToolsScriptHost::CParserToolsScriptHost(CParserTools *tools)
    : QObject(tools)
    , tools(tools)
{ }

// Answers for the element the walk is at, so the same script text gives different results from one
// run to the next.
QString CParserToolsScriptHost::getWebTagName() const
{
    return tools->getWebTagName();
}
// n = 1 lowers the case of the value; other values return it as written in the page.
QString CParserToolsScriptHost::getAttribute(const QString &name, int n) const
{
    return tools->getAttribute(name, n);
}
// Here n = 1 keeps the case, the reverse of getAttribute.
QString CParserToolsScriptHost::getPlainText(int n) const
{
    return tools->getPlainText(n);
}
// Returns 1 when the ancestor n levels up does not exist, which lets a script test the depth
// before it reads a parent.
int CParserToolsScriptHost::elementIsNull(int n) const
{
    return tools->elementIsNull(n);
}
QString CParserToolsScriptHost::getPWebTagName(int n) const
{
    return tools->getPWebTagName(n);
}
QString CParserToolsScriptHost::getPAttribute(const QString &name, int n) const
{
    return tools->getPAttribute(name, n);
}

// Case-sensitive, unlike startsWith, endsWith and replace; n = 0 searches from the first
// character, other values from the second.
int CParserToolsScriptHost::indexOf(const QString &s, const QString &sub, int n) const
{
    return CParserTools::indexOf(s, sub, n);
}
QString CParserToolsScriptHost::truncate(const QString &s, int n) const
{
    return CParserTools::truncate(s, n);
}
int CParserToolsScriptHost::strSize(const QString &s) const
{
    return CParserTools::strSize(s);
}
QString CParserToolsScriptHost::strAt(const QString &s, int i) const
{
    return CParserTools::strAt(s, i);
}
QString CParserToolsScriptHost::simplified(const QString &s) const
{
    return CParserTools::simplified(s);
}
int CParserToolsScriptHost::startsWith(const QString &s, const QString &p) const
{
    return CParserTools::startsWith(s, p);
}
int CParserToolsScriptHost::endsWith(const QString &s, const QString &p) const
{
    return CParserTools::endsWith(s, p);
}
// The separator is the first argument here but the second in splitAt; swapping them raises no
// error and merely gives a wrong count.
int CParserToolsScriptHost::splitSize(const QString &sep, const QString &text, int n) const
{
    return CParserTools::splitSize(sep, text, n);
}
// Indexes start at 0 and must be used with the same n as in splitSize, because n decides whether
// empty parts are counted.
QString CParserToolsScriptHost::splitAt(const QString &text, const QString &sep, int i, int n) const
{
    return CParserTools::splitAt(text, sep, i, n);
}
QString CParserToolsScriptHost::replace(const QString &s,
                                        const QString &before,
                                        const QString &after) const
{
    return CParserTools::replace(s, before, after);
}
int CParserToolsScriptHost::chrIsDigit(const QString &s) const
{
    return CParserTools::chrIsDigit(s);
}
QString CParserToolsScriptHost::strLower(const QString &s) const
{
    return CParserTools::strLower(s);
}
// A negative n returns the whole text, as in strRight; truncate returns empty text for it.
QString CParserToolsScriptHost::strLeft(const QString &s, int n) const
{
    return CParserTools::strLeft(s, n);
}
QString CParserToolsScriptHost::strRight(const QString &s, int n) const
{
    return CParserTools::strRight(s, n);
}
QString CParserToolsScriptHost::strChop(const QString &s, int n) const
{
    return CParserTools::strChop(s, n);
}
// Keeps digits, commas and dots from anywhere in the text, so "12 of 30" becomes "1230".
QString CParserToolsScriptHost::strNumOnly(const QString &s) const
{
    return CParserTools::strNumOnly(s);
}
QString CParserToolsScriptHost::strMid(const QString &s, int pos, int len) const
{
    return CParserTools::strMid(s, pos, len);
}
// Case matters unless n is 1.
bool CParserToolsScriptHost::strContains(const QString &s, const QString &sub, int n) const
{
    return CParserTools::strContains(s, sub, n);
}
// The value is held by the window and not by the script, so text saved at one element can be used
// when the script runs again at a later one, such as a caption followed by its value.
void CParserToolsScriptHost::strSave(int k, const QString &v)
{
    tools->strSave(k, v);
}
// Not const because reading takes the value out; a script that needs it twice has to keep it in a
// variable or save it again.
QString CParserToolsScriptHost::strGet(int k)
{
    return tools->strGet(k);
}
// QDebug prints a QString in quotes, which makes empty text and stray spaces visible in the log.
void CParserToolsScriptHost::outDebug(const QString &text) const
{
    qDebug() << text;
}
void CParserToolsScriptHost::outDebug(int number) const
{
    qDebug() << number;
}

// Only looks the value up; a script that wants later repeats to be noticed has to call addCheckVal
// itself.
bool CParserToolsScriptHost::isAddVal(const QString &key, const QString &v, int n) const
{
    return tools->isAddVal(key, v, n);
}
// Adds without looking for an equal entry, so the same value can be listed twice; isAddVal answers
// the same either way.
void CParserToolsScriptHost::addCheckVal(const QString &key, const QString &v)
{
    tools->addCheckVal(key, v);
}
// Goes through a virtual method, so a window can supply a name other than its stored recName.
QString CParserToolsScriptHost::getRecName() const
{
    return tools->getRecName();
}
QString CParserToolsScriptHost::getRecCode() const
{
    return tools->getRecCode();
}
void CParserToolsScriptHost::setUrlScr(const QString &url)
{
    tools->setUrlScr(url);
}

// Adds exactly one entry and leaves the other lists alone. Results are matched by position, so a
// script has to append to each list once per result to keep link i with text i.
void CParserToolsScriptHost::appendToAhref(const QString &s)
{
    tools->appendToAhref(s);
}
void CParserToolsScriptHost::appendToAhreftext(const QString &s)
{
    tools->appendToAhreftext(s);
}
// Has to come before appendToAhrefpx for the same result, since that call downloads the last link
// of this list and then removes it.
void CParserToolsScriptHost::appendToAhrefi(const QString &s)
{
    tools->appendToAhrefi(s);
}
// Returns only when the picture has arrived, failed or run out of time, so each call can add the
// full limit to a script's running time. Without a link it adds an empty picture at once.
void CParserToolsScriptHost::appendToAhrefpx()
{
    tools->appendToAhrefpx();
}
// Only starts the download and returns; the picture is added later, when the reply finishes.
// Nothing is requested while the window has no manager for it.
void CParserToolsScriptHost::getImg(const QString &url)
{
    tools->getImg(url);
}
void CParserToolsScriptHost::getImg2(const QString &url)
{
    tools->getImg2(url);
}
// The base window ignores the request; a window that supports such a page overrides
// loadCollectPage.
void CParserToolsScriptHost::slotLoadCollectPage(const QString &url)
{
    tools->loadCollectPage(url);
}

// Unlike the plain setters below, this one may change the text: an integer above 5 is stored as
// "5".
void CParserToolsScriptHost::setRating(const QString &text)
{
    tools->setRating(text);
}
// Adds to the names found so far where the other setters replace them. With check set, a name
// already noted under "Author" is skipped, ignoring case.
void CParserToolsScriptHost::setAddAuthor(const QString &name, bool check)
{
    tools->setAddAuthor(name, check);
}
// As with the setters that follow, the last call wins: "A" and then "B" leaves "B". The label is
// matched as text by the field mapping, so its spelling must agree with the mapping's row.
void CParserToolsScriptHost::setTitle(const QString &text)
{
    tools->setValue(QStringLiteral("Title"), text);
}
void CParserToolsScriptHost::setFormat(const QString &text)
{
    tools->setValue(QStringLiteral("Format"), text);
}
void CParserToolsScriptHost::setPublisher(const QString &text)
{
    tools->setValue(QStringLiteral("Publisher"), text);
}
void CParserToolsScriptHost::setEdition(const QString &text)
{
    tools->setValue(QStringLiteral("Edition"), text);
}
void CParserToolsScriptHost::setYear(const QString &text)
{
    tools->setValue(QStringLiteral("Year"), text);
}
// Kept apart from "Year"; setting one does not fill the other, and the text is not parsed as a
// date here.
void CParserToolsScriptHost::setDate(const QString &text)
{
    tools->setValue(QStringLiteral("Date"), text);
}
void CParserToolsScriptHost::setLang(const QString &text)
{
    tools->setValue(QStringLiteral("Language"), text);
}
// One label serves both ISBNs and other identifiers, so neither length nor check digit is tested.
void CParserToolsScriptHost::setIsbn(const QString &text)
{
    tools->setValue(QStringLiteral("ISBN / ID"), text);
}
void CParserToolsScriptHost::setDescr(const QString &text)
{
    tools->setValue(QStringLiteral("Description"), text);
}
// Stores currency signs and words too; a script that wants the bare figure passes the text through
// strNumOnly first.
void CParserToolsScriptHost::setPrice(const QString &text)
{
    tools->setValue(QStringLiteral("Price"), text);
}
void CParserToolsScriptHost::setCountry(const QString &text)
{
    tools->setValue(QStringLiteral("Country"), text);
}
void CParserToolsScriptHost::setWeight(const QString &text)
{
    tools->setValue(QStringLiteral("Weight"), text);
}
void CParserToolsScriptHost::setSize(const QString &text)
{
    tools->setValue(QStringLiteral("Size"), text);
}
void CParserToolsScriptHost::setCode(const QString &text)
{
    tools->setValue(QStringLiteral("Code"), text);
}
void CParserToolsScriptHost::setSeries(const QString &text)
{
    tools->setValue(QStringLiteral("Series"), text);
}
void CParserToolsScriptHost::setPerforations(const QString &text)
{
    tools->setValue(QStringLiteral("Perforations"), text);
}
void CParserToolsScriptHost::setDenomination(const QString &text)
{
    tools->setValue(QStringLiteral("Denomination"), text);
}
void CParserToolsScriptHost::setColor(const QString &text)
{
    tools->setValue(QStringLiteral("Color"), text);
}
void CParserToolsScriptHost::setEmission(const QString &text)
{
    tools->setValue(QStringLiteral("Emission"), text);
}
void CParserToolsScriptHost::setPrinting(const QString &text)
{
    tools->setValue(QStringLiteral("Printing"), text);
}
// Label and method name differ in case and spacing, so one cannot be derived from the other by
// just dropping "set".
void CParserToolsScriptHost::setPrintRun(const QString &text)
{
    tools->setValue(QStringLiteral("Print run"), text);
}
void CParserToolsScriptHost::setFaceValue(const QString &text)
{
    tools->setValue(QStringLiteral("Face value"), text);
}
void CParserToolsScriptHost::setThemes(const QString &text)
{
    tools->setValue(QStringLiteral("Themes"), text);
}
void CParserToolsScriptHost::setIssuedOn(const QString &text)
{
    tools->setValue(QStringLiteral("Issued on"), text);
}
void CParserToolsScriptHost::setLastIssueDate(const QString &text)
{
    tools->setValue(QStringLiteral("Last issue date"), text);
}
void CParserToolsScriptHost::setDistribution(const QString &text)
{
    tools->setValue(QStringLiteral("Distribution"), text);
}
// The label is the singular "Composition" although the method name is plural; "Composition
// Details" is a separate label with its own setter.
void CParserToolsScriptHost::setCompositions(const QString &text)
{
    tools->setValue(QStringLiteral("Composition"), text);
}
void CParserToolsScriptHost::setMintage(const QString &text)
{
    tools->setValue(QStringLiteral("Mintage"), text);
}
void CParserToolsScriptHost::setEdgeVariety(const QString &text)
{
    tools->setValue(QStringLiteral("Edge Variety"), text);
}
void CParserToolsScriptHost::setCompositionDetails(const QString &text)
{
    tools->setValue(QStringLiteral("Composition Details"), text);
}
void CParserToolsScriptHost::setVariants(const QString &text)
{
    tools->setValue(QStringLiteral("Variants"), text);
}
// "Usage" and the "Use" of setUse are two labels, and text stored under one is not seen under the
// other.
void CParserToolsScriptHost::setUsage(const QString &text)
{
    tools->setValue(QStringLiteral("Usage"), text);
}
void CParserToolsScriptHost::setParts(const QString &text)
{
    tools->setValue(QStringLiteral("Parts"), text);
}
void CParserToolsScriptHost::setMinifigures(const QString &text)
{
    tools->setValue(QStringLiteral("Minifigures"), text);
}
void CParserToolsScriptHost::setCompany(const QString &text)
{
    tools->setValue(QStringLiteral("Company"), text);
}
void CParserToolsScriptHost::setManufacturer(const QString &text)
{
    tools->setValue(QStringLiteral("Manufacturer"), text);
}
void CParserToolsScriptHost::setLocation(const QString &text)
{
    tools->setValue(QStringLiteral("Location"), text);
}
void CParserToolsScriptHost::setArtist(const QString &text)
{
    tools->setValue(QStringLiteral("Artist"), text);
}
void CParserToolsScriptHost::setSubtype(const QString &text)
{
    tools->setValue(QStringLiteral("Subtype"), text);
}
void CParserToolsScriptHost::setType(const QString &text)
{
    tools->setValue(QStringLiteral("Type"), text);
}
void CParserToolsScriptHost::setRarity(const QString &text)
{
    tools->setValue(QStringLiteral("Rarity"), text);
}
void CParserToolsScriptHost::setSet(const QString &text)
{
    tools->setValue(QStringLiteral("Set"), text);
}
void CParserToolsScriptHost::setGame(const QString &text)
{
    tools->setValue(QStringLiteral("Game"), text);
}
// Takes text and does not check for digits, so values such as "12a" are kept whole.
void CParserToolsScriptHost::setNumber(const QString &text)
{
    tools->setValue(QStringLiteral("Number"), text);
}
void CParserToolsScriptHost::setSubject(const QString &text)
{
    tools->setValue(QStringLiteral("Subject"), text);
}
void CParserToolsScriptHost::setBrand(const QString &text)
{
    tools->setValue(QStringLiteral("Brand"), text);
}
void CParserToolsScriptHost::setBeverage(const QString &text)
{
    tools->setValue(QStringLiteral("Beverage"), text);
}
void CParserToolsScriptHost::setUse(const QString &text)
{
    tools->setValue(QStringLiteral("Use"), text);
}
void CParserToolsScriptHost::setProductLine(const QString &text)
{
    tools->setValue(QStringLiteral("Product Line"), text);
}
void CParserToolsScriptHost::setPages(const QString &text)
{
    tools->setValue(QStringLiteral("Pages"), text);
}
