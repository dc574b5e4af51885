/*
 * Keeps a key and certificate pair on disk: the pair found there is loaded and checked first, and
 * only if that fails are a new P-256 key and a certificate signed with it made in memory and
 * written out. Both exist before either file is replaced, so a failure while making them leaves
 * the old files as they were. Keys, certificates and streams are held by unique_ptr, which
 * releases them on the early returns.
 */
#include "account/tls_certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace server {

namespace {

// In seconds this is 315,360,000, which fits even a 32-bit long, the type X509_gmtime_adj takes.
constexpr long kValidDays = 3650;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Key readKey(const std::string& path) {
    // A file that cannot be opened gives a null key, just as one that does not parse, so
    // reusable() treats both as absent.
    File file(std::fopen(path.c_str(), "rb"));
    return Key(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
}

Certificate readCertificate(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    return Certificate(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
}

// Usable again: both files read, the key is the certificate's, and it is valid for a while yet.
bool reusable(const TlsFiles& files) {
    const Key key = readKey(files.privateKey);
    const Certificate certificate = readCertificate(files.certificate);
    if (!key || !certificate || X509_check_private_key(certificate.get(), key.get()) != 1) return false;
    // A certificate with less than a day left counts as expired. Both comparison calls return 0 on
    // an error, which fails either strict test, so a date that cannot be read also leads to a new
    // certificate.
    const time_t aDayFromNow = time(nullptr) + 24 * 60 * 60;
    return X509_cmp_time(X509_get0_notAfter(certificate.get()), const_cast<time_t*>(&aDayFromNow)) > 0 &&
           X509_cmp_current_time(X509_get0_notBefore(certificate.get())) < 0;
}

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, since it signs itself. The "hash" of the
    // subject key identifier is computed from the public key found through this context, so the
    // key must be set before that extension is added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding it
    // worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

Certificate makeCertificate(EVP_PKEY* key) {
    Certificate certificate(X509_new(), X509_free);
    if (!certificate) return certificate;
    X509* x = certificate.get();
    // A random serial of at most 127 bits is at most 16 octets, within the 20 that X.509 allows,
    // and makes a repeat between successive certificates, which share one issuer name, practically
    // impossible.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_new(), BN_free);
    if (!number || BN_rand(number.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(x)))
        return Certificate(nullptr, X509_free);
    X509_NAME* name = X509_get_subject_name(x);
    // The chain stops at the first failure, and its order matters: the issuer is copied from the
    // finished subject name, and signing comes last because the signature covers everything set
    // before it. Version 2 is how X.509 v3, needed for extensions, is encoded. Starting an hour in
    // the past lets a client whose clock is somewhat slow accept it.
    const bool ok = X509_set_version(x, 2) == 1 && X509_gmtime_adj(X509_getm_notBefore(x), -60 * 60) &&
                    X509_gmtime_adj(X509_getm_notAfter(x), kValidDays * 24 * 60 * 60) &&
                    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0) == 1 &&
                    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                               reinterpret_cast<const unsigned char*>("Norrik development server"), -1,
                                               -1, 0) == 1 &&
                    X509_set_issuer_name(x, name) == 1 && X509_set_pubkey(x, key) == 1 &&
                    // Its own trust anchor: the game names this very file as the one CA to trust.
                    addExtension(x, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
                    addExtension(x, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                    addExtension(x, NID_ext_key_usage, "serverAuth") &&
                    addExtension(x, NID_subject_key_identifier, "hash") &&
                    addExtension(x, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") &&
                    X509_sign(x, key, EVP_sha256()) > 0;
    return ok ? std::move(certificate) : Certificate(nullptr, X509_free);
}

// Written beside the target and renamed over it, so a crash never leaves half a file.
bool writePem(const std::string& path, mode_t mode, const std::function<bool(FILE*)>& writeTo, std::string& error) {
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL fails if anything already has this name, which is why a leftover is unlinked first.
    // As the file is then always a new one, mode applies from its creation, and the key has its
    // 0600 before a byte is written.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    File file(::fdopen(descriptor, "wb"));
    // The stream owns the descriptor once fdopen succeeds; only on failure must it be closed by
    // hand.
    if (!file) {
        ::close(descriptor);
        error = "cannot write " + path;
        return false;
    }
    // fflush hands stdio's buffer to the kernel and fsync then puts it on disk; the other way
    // round, the tail of the file could miss the sync. Both come before the rename, so the final
    // name never refers to data not yet stored.
    const bool written = writeTo(file.get()) && std::fflush(file.get()) == 0 && ::fsync(descriptor) == 0;
    file.reset();
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool ensureSelfSignedCertificate(const std::string& dataDir, TlsFiles& files, std::string& error) {
    const std::string directory = dataDir + "/tls";
    files = {directory + "/cert.pem", directory + "/key.pem"};
    if (reusable(files)) return true;

    // A directory from an earlier run is fine. mkdir makes one level only, so dataDir itself must
    // exist by now.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + directory + ": " + std::strerror(errno);
        return false;
    }
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) {
        error = "cannot make a key for the certificate";
        return false;
    }
    const Certificate certificate = makeCertificate(key.get());
    if (!certificate) {
        error = "cannot make the certificate";
        return false;
    }
    // The certificate is written only if the key was. A stop between the two leaves a new key
    // beside an old or missing certificate; reusable() turns that pair down on the next call, and
    // both are made again.
    return writePem(
               files.privateKey, 0600,
               [&](FILE* out) {
                   return PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
               },
               error) &&
           writePem(
               files.certificate, 0644, [&](FILE* out) { return PEM_write_X509(out, certificate.get()) == 1; }, error);
}

}  // namespace server
