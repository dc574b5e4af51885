// The account service's self-signed certificate: made, named, reused and remade.
#include "account/tls_certificate.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "temporary_folder.h"

namespace server::testing {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SelfSignedCertificate : public ::testing::Test {
protected:
    TlsFiles make() {
        TlsFiles files;
        std::string error;
        EXPECT_TRUE(ensureSelfSignedCertificate(folder_.path().string(), files, error)) << error;
        return files;
    }

    TemporaryFolder folder_;
};

TEST_F(SelfSignedCertificate, IsMadeInTheDataFolderWithAPrivateKey) {
    const TlsFiles files = make();
    EXPECT_EQ(files.certificate, (folder_.path() / "tls" / "cert.pem").string());
    EXPECT_EQ(files.privateKey, (folder_.path() / "tls" / "key.pem").string());
    struct stat key {};
    ASSERT_EQ(stat(files.privateKey.c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_NE(contents(files.privateKey).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
}

TEST_F(SelfSignedCertificate, NamesLocalhostAndTheLoopbackAddresses) {
    const TlsFiles files = make();
    FILE* file = std::fopen(files.certificate.c_str(), "rb");
    ASSERT_TRUE(file);
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    ASSERT_TRUE(certificate);
    EXPECT_EQ(X509_check_host(certificate, "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(certificate, "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(certificate, "::1", 0), 1);
    EXPECT_NE(X509_check_host(certificate, "example.com", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(certificate, "192.0.2.1", 0), 0);
    X509_free(certificate);
}

TEST_F(SelfSignedCertificate, IsReusedOnTheNextStart) {
    const TlsFiles first = make();
    const std::string certificate = contents(first.certificate);
    const std::string key = contents(first.privateKey);
    const TlsFiles second = make();
    EXPECT_EQ(contents(second.certificate), certificate);
    EXPECT_EQ(contents(second.privateKey), key);
}

TEST_F(SelfSignedCertificate, IsMadeAnewWhenTheFilesNoLongerBelongTogether) {
    const TlsFiles first = make();
    const std::string certificate = contents(first.certificate);
    std::ofstream(first.privateKey, std::ios::trunc) << "not a key";
    const TlsFiles second = make();
    EXPECT_NE(contents(second.certificate), certificate);
    EXPECT_NE(contents(second.privateKey).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
}

TEST_F(SelfSignedCertificate, AFolderThatCannotBeWrittenIsReported) {
    TlsFiles files;
    std::string error;
    EXPECT_FALSE(ensureSelfSignedCertificate((folder_.path() / "missing" / "deeper").string(), files, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace server::testing
