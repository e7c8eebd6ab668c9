/*
 * Checks Ed25519 signatures with OpenSSL; a file is read whole and takes the same path as data in
 * memory. Each step that fails ends in false, so a caller cannot tell a bad key from a bad
 * signature.
 */
#include "cupdatesignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

bool CUpdateSignature::verify(const QByteArray &data,
                              const QByteArray &signature,
                              const QByteArray &publicKeyPem)
{
    if (signature.size() != 64 || publicKeyPem.isEmpty())
        return false;
    // The BIO reads straight from the key's bytes without copying them, so publicKeyPem must
    // outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(),
                                                                  publicKeyPem.size()),
                                                  &BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>
            key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // A PEM text can hold another kind of key, such as RSA, which is refused here.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument has to stay null.
    if (!context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The data goes in with one call, and the result is compared with 1 because errors may give
    // negative values.
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}

bool CUpdateSignature::verifyFile(const QString &path,
                                  const QByteArray &signature,
                                  const QByteArray &publicKeyPem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return verify(file.readAll(), signature, publicKeyPem);
}
