// Certificates made at test time in a temp folder: a test CA, a leaf it signs for localhost and 127.0.0.1, a
// leaf it signs for other.example, and an untrusted CA with a localhost leaf of its own. Files are PEM, named
// "<name>.fullchain.pem" (the leaf followed by its CA) and "<name>.privkey.pem".
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

// Makes two self-signed P-256 authorities in memory, writes each to its own PEM file, then issues
// three server leaves from them and writes each leaf's chain and key beside them. NewCertificate
// fills the fields every certificate shares; MakeAuthority and MakeLeaf add the issuer and
// extensions, then sign. The authorities' certificates and keys are freed at the end of the
// constructor, so only the file paths outlive it. The folder must end with a separator, since
// every path is built by appending a name to it.
class TestCertificates {
public:
    // Paths of the two files MakeLeaf wrote, not their contents.
    struct Leaf {
        std::string chain; // leaf then CA
        std::string key;
    };

    // The authorities must exist before the leaves, because each leaf is signed with its
    // authority's key and names its certificate as issuer.
    explicit TestCertificates(std::string const& folder)
    {
        Authority trusted = MakeAuthority("PsalmLantern Test CA");
        Authority untrusted = MakeAuthority("Untrusted Test CA");
        caFile = folder + "ca.pem";
        untrustedCaFile = folder + "untrusted-ca.pem";
        WriteCertificates(caFile, trusted.certificate, nullptr);
        WriteCertificates(untrustedCaFile, untrusted.certificate, nullptr);
        localhost = MakeLeaf(folder + "localhost", "localhost", "DNS:localhost,IP:127.0.0.1", trusted);
        other = MakeLeaf(folder + "other.example", "other.example", "DNS:other.example", trusted);
        untrustedLocalhost
            = MakeLeaf(folder + "untrusted-localhost", "localhost", "DNS:localhost,IP:127.0.0.1", untrusted);
        X509_free(trusted.certificate);
        EVP_PKEY_free(trusted.key);
        X509_free(untrusted.certificate);
        EVP_PKEY_free(untrusted.key);
    }

    std::string caFile;
    std::string untrustedCaFile;
    Leaf localhost;
    Leaf other;
    Leaf untrustedLocalhost;

private:
    struct Authority {
        X509* certificate;
        EVP_PKEY* key;
    };

    // Version value 2 means X.509 v3, since the field counts from zero. The certificate is valid
    // from an hour before now until a day after, so it already holds when it is checked.
    static X509* NewCertificate(char const* commonName, EVP_PKEY* key, long serial)
    {
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(commonName), -1, -1, 0);
        X509_set_pubkey(certificate, key);
        return certificate;
    }

    // The issuer is set in the context because "hash" and "keyid" values are computed from the
    // certificates it names.
    static void AddExtension(X509* certificate, X509* issuer, int nid, char const* value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    static Authority MakeAuthority(char const* commonName)
    {
        // The counter is shared by every instance in the process, so serials never repeat within a
        // run: the first constructor gives the authorities 1 and 2, and the leaves 100, 101 and
        // 102.
        static long serial = 1;
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = NewCertificate(commonName, key, serial++);
        // Self-signed: the issuer is the certificate's own subject.
        X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
        AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
        // A leaf's authority key identifier ("keyid") is taken from this extension.
        AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
        X509_sign(certificate, key, EVP_sha256());
        return { certificate, key };
    }

    static Leaf MakeLeaf(std::string const& stem, char const* commonName, char const* names, Authority const& ca)
    {
        static long serial = 100;
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = NewCertificate(commonName, key, serial++);
        X509_set_issuer_name(certificate, X509_get_subject_name(ca.certificate));
        AddExtension(certificate, ca.certificate, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, ca.certificate, NID_ext_key_usage, "serverAuth");
        AddExtension(certificate, ca.certificate, NID_subject_alt_name, names);
        AddExtension(certificate, ca.certificate, NID_authority_key_identifier, "keyid");
        // Signed with the authority's key, not the leaf's own.
        X509_sign(certificate, ca.key, EVP_sha256());
        Leaf leaf { stem + ".fullchain.pem", stem + ".privkey.pem" };
        WriteCertificates(leaf.chain, certificate, ca.certificate);
        FILE* file = fopen(leaf.key.c_str(), "w");
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
        fclose(file);
        // As openssl writes a key: the server refuses one that others may read.
        chmod(leaf.key.c_str(), 0600);
        X509_free(certificate);
        EVP_PKEY_free(key);
        return leaf;
    }

    // Second is null for an authority's file, which holds one certificate.
    static void WriteCertificates(std::string const& path, X509* first, X509* second)
    {
        FILE* file = fopen(path.c_str(), "w");
        PEM_write_X509(file, first);
        if (second)
            PEM_write_X509(file, second);
        fclose(file);
    }
};
