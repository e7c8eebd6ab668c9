#include "ctranslate.h"

QString translate(const CTranslationTable *table, const QString &text)
{
    if (table) {
        for (const auto &pair : *table) {
            if (pair.first == text)
                return pair.second;
        }
    }
    return text;
}

QString untranslate(const CTranslationTable *table, const QString &text)
{
    if (table) {
        for (const auto &pair : *table) {
            if (pair.second == text)
                return pair.first;
        }
    }
    return text;
}
