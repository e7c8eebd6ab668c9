#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>

// A release key of the test's own: signs files as the maker signs installers (Ed25519, a
// detached signature of the whole file), and hands out its public half in PEM.
class SkTestSigner
{
public:
    SkTestSigner()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (context && EVP_PKEY_keygen_init(context) == 1)
            EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
    }
    ~SkTestSigner() { EVP_PKEY_free(key); }
    SkTestSigner(const SkTestSigner &) = delete;
    SkTestSigner &operator=(const SkTestSigner &) = delete;

    QByteArray publicKeyPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        const QByteArray pem(data, int(size));
        BIO_free(bio);
        return pem;
    }

    QByteArray sign(const QByteArray &data) const
    {
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context,
                       reinterpret_cast<unsigned char *>(signature.data()),
                       &length,
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size()));
        EVP_MD_CTX_free(context);
        signature.resize(int(length));
        return signature;
    }

private:
    EVP_PKEY *key = nullptr;
};
