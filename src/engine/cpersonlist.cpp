#include "cpersonlist.h"

void CPersonList::clear()
{
    pending.clear();
    pendingByFull.clear();
    persons.clear();
    indexed = false;
}

const QVector<CPersonData> &CPersonList::people() const
{
    merge();
    return persons;
}

QVector<CPersonData> &CPersonList::changing()
{
    merge();
    indexed = false;
    return persons;
}

QString CPersonList::foldKey(const QString &text)
{
    // Folds unit by unit as the case-blind comparison does, a surrogate pair as one character:
    // texts that compare equal ignoring case get the same key.
    QString key;
    key.reserve(text.size());
    const QChar *units = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort unit = units[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1].unicode())) {
            const uint folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
            key += QChar(unit);
            key += QChar(QChar::highSurrogate(folded));
            key += QChar(QChar::lowSurrogate(folded));
            ++i;
        } else {
            key += QChar(ushort(QChar::toCaseFolded(uint(unit))));
        }
    }
    return key;
}

void CPersonList::buildIndex() const
{
    const int n = persons.size();
    byFull.clear();
    byPseudonym.clear();
    byReversed.clear();
    byFull.reserve(n);
    byPseudonym.reserve(n);
    byReversed.reserve(n);
    fullTexts.resize(n);
    pseudonymTexts.resize(n);
    reversedTexts.resize(n);
    greatestReversed.resize(n);
    for (int i = 0; i < n; ++i) {
        const CPersonData &person = persons.at(i);
        fullTexts[i] = person.firstName + QLatin1Char(' ') + person.lastName;
        pseudonymTexts[i] = person.pseudonym;
        reversedTexts[i] = person.lastName + QLatin1Char(',') + person.firstName;
        byFull[foldKey(fullTexts.at(i))].append(i);
        byPseudonym[foldKey(person.pseudonym)].append(i);
        byReversed[foldKey(reversedTexts.at(i))].append(i);
        greatestReversed[i] = i > 0 && greatestReversed.at(i - 1).compare(reversedTexts.at(i), Qt::CaseInsensitive) >= 0
                                      ? greatestReversed.at(i - 1)
                                      : reversedTexts.at(i);
    }
    indexed = true;
}

int CPersonList::firstEqual(const QHash<QString, QVector<int>> &index, const QString &text,
                            const QVector<QString> &texts)
{
    const auto found = index.constFind(foldKey(text));
    if (found == index.constEnd())
        return -1;
    for (int at : found.value()) {
        if (texts.at(at).compare(text, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

bool CPersonList::lookup(const QString &full, const QString &reversed, QString *canonical) const
{
    if (!indexed)
        buildIndex();

    // The first matching person of the vector...
    int at = -1;
    for (int found : {firstEqual(byFull, full, fullTexts), firstEqual(byPseudonym, full, pseudonymTexts),
                      firstEqual(byReversed, reversed, reversedTexts)}) {
        if (found >= 0 && (at < 0 || found < at))
            at = found;
    }

    // ...and of the persons waiting to be merged, which keep the order of their reversed texts.
    const Pending *waiting = nullptr;
    QString waitingKey;
    const auto byKey = pending.find(reversed);
    if (byKey != pending.end()) {
        waiting = &byKey->second;
        waitingKey = byKey->first;
    }
    const auto byName = pendingByFull.constFind(foldKey(full));
    if (byName != pendingByFull.constEnd()) {
        for (const QString &key : byName.value()) {
            const Pending &candidate = pending.at(key);
            if (candidate.full.compare(full, Qt::CaseInsensitive) == 0
                && (!waiting || CaseLess()(key, waitingKey))) {
                waiting = &candidate;
                waitingKey = key;
            }
        }
    }
    // A waiting person goes in before the first person of the vector whose reversed text is
    // greater, so it comes first when that person is at or before the match.
    const bool waitingFirst = waiting
                              && (at < 0 || greatestReversed.at(at).compare(waitingKey, Qt::CaseInsensitive) > 0);
    if (!waitingFirst && at < 0)
        return false;

    const CPersonData &person = waitingFirst ? waiting->person : persons.at(at);
    const QString personFull = waitingFirst ? waiting->full : fullTexts.at(at);
    if (personFull.compare(full, Qt::CaseInsensitive) == 0)
        *canonical = personFull;
    else if (full.compare(person.pseudonym, Qt::CaseInsensitive) == 0)
        *canonical = person.pseudonym;
    else
        *canonical = person.lastName + QStringLiteral(", ") + person.firstName;
    return true;
}

void CPersonList::addSorted(const CPersonData &person, const QString &reversed)
{
    if (!indexed)
        buildIndex();
    Pending waiting;
    waiting.person = person;
    waiting.full = person.firstName + QLatin1Char(' ') + person.lastName;
    pendingByFull[foldKey(waiting.full)].append(reversed);
    pending.emplace(reversed, std::move(waiting));
}

void CPersonList::merge() const
{
    if (pending.empty())
        return;
    // Each waiting person goes before the first person whose reversed text is greater; the
    // greatest reversed text so far rises along the vector, so one pass places them all.
    QVector<CPersonData> merged;
    merged.reserve(persons.size() + int(pending.size()));
    auto next = pending.begin();
    for (int i = 0; i < persons.size(); ++i) {
        while (next != pending.end()
               && greatestReversed.at(i).compare(next->first, Qt::CaseInsensitive) > 0) {
            merged.append(std::move(next->second.person));
            ++next;
        }
        merged.append(std::move(persons[i]));
    }
    for (; next != pending.end(); ++next)
        merged.append(std::move(next->second.person));
    persons.swap(merged);
    pending.clear();
    pendingByFull.clear();
    indexed = false;
}
