#include "cstringcipher.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace {
// 26 characters; used only when a caller enciphers without a key.
const char kBuiltInDefaultKey[] = "Shelfkeep/Cipher-Key#2601x";
const char kEmptyMarker[] = "eMpty0Text7Mark4";
constexpr int kKeyBytes = 16;
} // namespace

QString &CStringCipher::defaultKeyStore()
{
    static QString key = QString::fromLatin1(kBuiltInDefaultKey);
    return key;
}

QString CStringCipher::defaultKey()
{
    return defaultKeyStore();
}

void CStringCipher::setDefaultKey(const QString &key)
{
    defaultKeyStore() = key.isEmpty() ? QString::fromLatin1(kBuiltInDefaultKey) : key;
}

QString CStringCipher::emptyMarker()
{
    return QString::fromLatin1(kEmptyMarker);
}

QByteArray CStringCipher::prepareKey(const QString &keyText)
{
    const QString key = keyText.isEmpty() ? defaultKey() : keyText;
    const int length = key.size();
    QByteArray bytes(kKeyBytes, '\0');
    for (int i = 0; i < kKeyBytes; ++i)
        bytes[i] = char(std::min(length, 15) + i + 65);
    for (int i = 0; i < std::min(length, kKeyBytes); ++i) {
        const ushort code = key.at(i).unicode();
        bytes[i] = code > 0xff ? '\0' : char(code);
    }
    return bytes;
}

void CStringCipher::rc4(unsigned char *buffer, int length, const unsigned char *key, int keyLength)
{
    if (!buffer || length <= 0 || !key || keyLength <= 0)
        return;
    unsigned char state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % keyLength]) & 0xff;
        std::swap(state[i], state[j]);
    }
    unsigned a = 0;
    unsigned b = 0;
    for (int n = 0; n < length; ++n) {
        a = (a + 1) & 0xff;
        b = (b + state[a]) & 0xff;
        std::swap(state[a], state[b]);
        buffer[n] ^= state[(state[a] + state[b]) & 0xff];
    }
}

bool CStringCipher::scramble(QString *text, const QString &key)
{
    if (!text)
        return false;
    QByteArray plain = text->toLatin1(); // characters outside Latin-1 become '?'
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    if (plain.isEmpty())
        plain = emptyMarker().toLatin1();

    QRandomGenerator *random = QRandomGenerator::global();
    const char lower = char('a' + random->bounded(22));
    const char upper = char('A' + random->bounded(22));
    QByteArray framed;
    framed.reserve(plain.size() * 2 + 2);
    framed += plain;
    framed += lower;
    framed += plain;
    framed += upper;

    const QByteArray keyBytes = prepareKey(key);
    rc4(reinterpret_cast<unsigned char *>(framed.data()),
        framed.size(),
        reinterpret_cast<const unsigned char *>(keyBytes.constData()),
        keyBytes.size());

    QString letters;
    letters.reserve(framed.size() * 2);
    for (const char c : qAsConst(framed)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        letters += QLatin1Char(char('a' + (byte & 0x0f)));
        letters += QLatin1Char(char('A' + (byte >> 4)));
    }
    *text = letters;
    return true;
}

bool CStringCipher::unscramble(QString *text, const QString &key)
{
    if (!text || text->size() < 8)
        return false;
    const int count = text->size() / 2;
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        const int low = text->at(2 * i).unicode() - 'a';
        const int high = text->at(2 * i + 1).unicode() - 'A';
        bytes[i] = char((low + 16 * high) & 0xff);
    }
    const QByteArray keyBytes = prepareKey(key);
    rc4(reinterpret_cast<unsigned char *>(bytes.data()),
        bytes.size(),
        reinterpret_cast<const unsigned char *>(keyBytes.constData()),
        keyBytes.size());

    text->clear();
    const int half = count / 2;
    for (int i = 0; i + 1 < half; ++i) {
        if (bytes.at(i) != bytes.at(half + i))
            return false;
    }
    QString plain = QString::fromLatin1(bytes.constData(), std::max(0, half - 1));
    if (plain == emptyMarker())
        plain.clear();
    *text = plain;
    return true;
}
