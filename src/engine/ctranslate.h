#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Source text and its translation, in file order.
using CTranslationTable = QList<QPair<QString, QString>>;

// The translation of the first pair whose source equals text; text itself when none does.
QString translate(const CTranslationTable *table, const QString &text);
// The source of the first pair whose translation equals text; text itself when none does.
QString untranslate(const CTranslationTable *table, const QString &text);
