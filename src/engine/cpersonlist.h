#pragma once

#include "cpersondata.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <map>

// The persons of a collection, in their stored order, with an index that finds the person an
// author name means without walking the whole list: a bulk import resolves tens of thousands of
// names against tens of thousands of persons.
//
// The list reads like a QVector. Every access that may change a person (the non-const operator[]
// and iterators, append, insert, remove, swap, clear) drops the index, which is built again at
// the next lookup. Persons added through addSorted() keep it: they wait in a sorted side list
// and are merged into the vector when the list is next read, so a run of additions costs one
// merge instead of one vector shift each.
class CPersonList
{
public:
    using const_iterator = QVector<CPersonData>::const_iterator;
    using iterator = QVector<CPersonData>::iterator;

    CPersonList() = default;
    CPersonList(std::initializer_list<CPersonData> list)
        : persons(list)
    {}

    int size() const { return int(people().size()); }
    int count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const CPersonData &at(int i) const { return people().at(i); }
    const CPersonData &operator[](int i) const { return at(i); }
    CPersonData &operator[](int i) { return changing()[i]; }
    const_iterator begin() const { return people().cbegin(); }
    const_iterator end() const { return people().cend(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const CPersonData &first() const { return people().first(); }
    const CPersonData &last() const { return people().last(); }
    CPersonData &first() { return changing().first(); }
    CPersonData &last() { return changing().last(); }
    iterator begin() { return changing().begin(); }
    iterator end() { return changing().end(); }

    void append(const CPersonData &person) { changing().append(person); }
    CPersonList &operator<<(const CPersonData &person)
    {
        append(person);
        return *this;
    }
    void insert(int i, const CPersonData &person) { changing().insert(i, person); }
    void remove(int i) { changing().remove(i); }
    void reserve(int n) { changing().reserve(n); }
    void swap(QVector<CPersonData> &other) { changing().swap(other); }
    void clear();

    // The text an author name resolves to, matching the persons in order: the first person
    // whose first name, a blank and last name equal `full`, whose pseudonym equals `full`, or
    // whose last name, "," and first name equal `reversed`, all ignoring case. False when none
    // matches.
    bool lookup(const QString &full, const QString &reversed, QString *canonical) const;
    // Adds a person before the first one whose last name, "," and first name compare greater
    // than `reversed` (ignoring case), or at the end. `reversed` must be that text of the new
    // person, and no person may already match it.
    void addSorted(const CPersonData &person, const QString &reversed);

    // The key under which texts that are equal ignoring case meet in the index.
    static QString foldKey(const QString &text);

private:
    struct Pending
    {
        CPersonData person;
        QString full;
    };
    struct CaseLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };

    const QVector<CPersonData> &people() const;
    QVector<CPersonData> &changing();
    void merge() const;
    void buildIndex() const;
    static int firstEqual(const QHash<QString, QVector<int>> &index, const QString &text,
                          const QVector<QString> &texts);

    mutable QVector<CPersonData> persons;
    // Persons added by addSorted() and not merged yet, by their reversed text.
    mutable std::map<QString, Pending, CaseLess> pending;
    mutable QHash<QString, QVector<QString>> pendingByFull;

    // The index of `persons`, valid while indexed is set: positions by folded full, pseudonym
    // and reversed text, the texts themselves, and for each position the greatest reversed
    // text up to it (it rises along the list, so an insertion place is found by halving).
    mutable bool indexed = false;
    mutable QHash<QString, QVector<int>> byFull;
    mutable QHash<QString, QVector<int>> byPseudonym;
    mutable QHash<QString, QVector<int>> byReversed;
    mutable QVector<QString> fullTexts;
    mutable QVector<QString> pseudonymTexts;
    mutable QVector<QString> reversedTexts;
    mutable QVector<QString> greatestReversed;
};
