/*
 * Builds a fresh P-256 key and an X.509 certificate signed with that same key through OpenSSL, and
 * hands both back as PEM text without touching the disk.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct Certificate {
    std::string certificatePem;
    std::string keyPem;
};

// A self-signed certificate naming `subjectAltNames` ("DNS:localhost,IP:127.0.0.1"),
// valid 2000-2099 so that the test never depends on today's date.
inline Certificate MakeCertificate(const std::string& subjectAltNames) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509* cert = certificate.get();
    // The field counts from zero, so 2 means version 3, which extensions such as the alternative
    // names need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    ASN1_TIME_set_string(X509_getm_notBefore(cert), "20000101000000Z");
    ASN1_TIME_set_string(X509_getm_notAfter(cert), "20991231000000Z");
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("karvo test"), -1, -1,
                               0);
    // Copies the name as it is now, so the CN entry has to be in before; equal issuer and subject
    // go with a certificate that signs itself.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, subjectAltNames.c_str());
    X509_add_ext(cert, names, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(names);
    // Signs the fields as they stand, so anything set later would not match the signature.
    X509_sign(cert, key.get(), EVP_sha256());

    const auto toPem = [](const std::function<void(BIO*)>& write) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        write(bio.get());
        char* data = nullptr;
        // `data` points into the BIO's own buffer, so it is copied into the string before the BIO
        // is freed.
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(size));
    };
    Certificate made;
    made.certificatePem = toPem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); });
    // No cipher and no password: the key is written unencrypted.
    made.keyPem =
        toPem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return made;
}

}  // namespace platform
