#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

// Where the book sites of the parser package are reached. Package scripts write the sites'
// public addresses; a setting may send a site (scheme, host and port) to another base
// address. The environment variable SHELFKEEP_SITE_ADDRESSES overrides for a run, as a list
// "https://openlibrary.org=http://127.0.0.1:8080;https://www.loc.gov=http://127.0.0.1:8081";
// tests set the table directly.
//
// Package scripts reach only the sites that the package in use declares for its sources
// (PTools.setParserSites in its "Init" script) and those that the site address settings name,
// either as a site or as the place a site is sent to; every other address is refused before a
// request leaves.
class CSiteAddresses
{
public:
    static void setDeclaredSites(const QStringList &sites);
    static QStringList declaredSites();
    static bool isPermitted(const QUrl &url);

    static void setAddress(const QString &site, const QString &address);
    static void clear();
    static QMap<QString, QString> table();
    // The address a request really goes to.
    static QUrl resolve(const QUrl &url);
};
