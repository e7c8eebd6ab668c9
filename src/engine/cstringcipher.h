#pragma once

#include <QByteArray>
#include <QString>

// The letter cipher of short texts such as the collection password: RC4 over a framed copy of
// the text (so a wrong key is detected), written as two letters per byte.
class CStringCipher
{
public:
    // Replaces *text by its enciphered form under `key` (the default key when `key` is empty).
    static bool scramble(QString *text, const QString &key);

    // Replaces *text by the deciphered text and returns true when the framing check passes.
    // Returns false with *text unchanged when it is shorter than 8 letters, and false with an
    // empty *text when the key is wrong.
    static bool unscramble(QString *text, const QString &key);

    // XORs `buffer` in place with the RC4 keystream of `key`.
    static void rc4(unsigned char *buffer, int length, const unsigned char *key, int keyLength);

    // The 16 key bytes made from a key text.
    static QByteArray prepareKey(const QString &key);

    // The key used when the caller gives none. Nothing stored depends on it; it sits here, in
    // one place, so that a caller can replace it like a setting.
    static QString defaultKey();
    static void setDefaultKey(const QString &key);

    // The text that stands for an empty plain text inside the frame.
    static QString emptyMarker();

private:
    static QString &defaultKeyStore();
};
