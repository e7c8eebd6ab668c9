#pragma once

#include <QByteArray>
#include <QString>

// Checks a downloaded installer against the detached signature published beside it: an
// Ed25519 signature (64 bytes) of the whole file, made with the maker's release key. Only the
// pinned public key is trusted.
class CUpdateSignature
{
public:
    // True only when the signature is valid for the data under the key (PEM).
    static bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKeyPem);
    static bool verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKeyPem);
};
