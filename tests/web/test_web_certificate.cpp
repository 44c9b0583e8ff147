// The web door's certificate: which pair it shows, the pair it makes and keeps, the key's mode,
// the names in it and the fingerprint a client pins.
#include "TestSupport.h"
#include "WebCertificate.h"

#include "../services/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <QSslCipher>

#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <string>

namespace {

class WebCertificateTest : public ::testing::Test {
protected:
    // Each identity's pair is written with the usual modes, and open.key is the own key again at
    // 0644, so group and others may read it for the refusal test.
    void SetUp() override
    {
        Write("own.pem", m_own.certificatePem, 0644);
        Write("own.key", m_own.keyPem, 0600);
        Write("ftp.pem", m_ftp.certificatePem, 0644);
        Write("ftp.key", m_ftp.keyPem, 0600);
        Write("open.key", m_own.keyPem, 0644);
    }
    // chmod runs after the write so the file ends with exactly the mode given, whatever the write
    // left.
    void Write(const std::string& name, const std::string& text, mode_t mode) const
    {
        m_folder.write(name, text);
        ::chmod(m_folder.file(name).c_str(), mode);
    }
    // Both names become full paths inside the temporary folder, as Load expects them.
    WebKeyPair Pair(const char* certificate, const char* key) const
    {
        return {m_folder.file(certificate), m_folder.file(key)};
    }
    // Keeps the permission bits together with setuid, setgid and sticky; if stat fails, the zeroed
    // struct gives 0.
    mode_t Mode(const std::string& path) const
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    TempProgramFolder m_folder;
    tlstest::Identity m_own{"own.example"};
    tlstest::Identity m_ftp{"ftp.example"};
};

// The subject's common name of the certificate the door loaded.
std::string CommonName(const WebCertificate& certificate)
{
    // value(0) on an empty list gives an empty string rather than failing.
    return certificate.Configuration().localCertificate().subjectInfo(QSslCertificate::CommonName).value(0).toStdString();
}

TEST_F(WebCertificateTest, TheOwnPairComesFirstThenFtpsThenTheStationsOwn)
{
    // Each case fills fewer slots, so the order is checked: own over FTP's, FTP's over the pair
    // the door makes itself.
    const struct {
        const char* name;
        WebKeyPair own;
        WebKeyPair ftp;
        WebCertificate::Source source;
        std::string commonName;
    } cases[] = {
        {"both set", Pair("own.pem", "own.key"), Pair("ftp.pem", "ftp.key"), WebCertificate::Source::Settings,
         "own.example"},
        {"FTP's alone", {}, Pair("ftp.pem", "ftp.key"), WebCertificate::Source::Ftp, "ftp.example"},
        {"neither", {}, {}, WebCertificate::Source::Made, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebCertificate certificate;
        ASSERT_EQ(certificate.Load(c.own, c.ftp, m_folder.path()), "");
        EXPECT_EQ(certificate.From(), c.source);
        // A made pair's name is not compared, so its empty commonName goes unused.
        if (c.source != WebCertificate::Source::Made) {
            EXPECT_EQ(CommonName(certificate), c.commonName);
        }
    }
}

TEST_F(WebCertificateTest, AKeyOthersMayReadOrAHalfMadePairIsRefused)
{
    WebCertificate certificate;
    // A readable key is refused in the own slot and in FTP's slot alike, and the error text names
    // why.
    EXPECT_NE(certificate.Load(Pair("own.pem", "open.key"), {}, m_folder.path()).find("may be read by others"),
              std::string::npos);
    EXPECT_NE(certificate.Load({}, Pair("own.pem", "open.key"), m_folder.path()).find("may be read by others"),
              std::string::npos);
    ::mkdir(m_folder.file("Certificates").c_str(), 0700);
    Write(WebCertificate::MADE_CERTIFICATE, m_own.certificatePem, 0644);
    // Load must refuse this half pair instead of making a new one over it, and its message names
    // the missing key's full path.
    const std::string refused = certificate.Load({}, {}, m_folder.path());
    EXPECT_NE(refused.find("is there without " + m_folder.file(WebCertificate::MADE_KEY)), std::string::npos)
        << refused;
}

TEST_F(WebCertificateTest, TheMadePairIsKeptItsKeyForItsOwnerAlone)
{
    // The second Load finds the pair the first one made and reuses it, so both fingerprints match.
    WebCertificate first, second;
    ASSERT_EQ(first.Load({}, {}, m_folder.path()), "");
    ASSERT_EQ(second.Load({}, {}, m_folder.path()), "");
    EXPECT_EQ(first.Fingerprint(), second.Fingerprint());
    EXPECT_EQ(first.Files().privateKey, m_folder.file(WebCertificate::MADE_KEY));
    EXPECT_EQ(Mode(first.Files().privateKey), 0600u);
    EXPECT_EQ(Mode(m_folder.file("Certificates")), 0700u);
}

TEST_F(WebCertificateTest, TheMadeCertificateNamesTheStationAndIsItsOwnAuthority)
{
    const WebKeyPair files = Pair("made.pem", "made.key");
    ASSERT_EQ(MakeWebCertificate(files, {"station", "localhost"}, {"127.0.0.1", "10.9.0.1"}), "");
    // A second call onto the same two files must return an error instead of replacing them.
    EXPECT_NE(MakeWebCertificate(files, {"station"}, {}), "") << "an existing pair is never overwritten";
    const std::string pem = m_folder.read("made.pem");
    tlstest::BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    tlstest::CertificatePtr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
    ASSERT_TRUE(certificate);
    EXPECT_EQ(X509_check_host(certificate.get(), "station", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(certificate.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(certificate.get(), "other", 0, 0, nullptr), 0);
    EXPECT_EQ(X509_check_ip_asc(certificate.get(), "10.9.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(certificate.get(), "10.9.0.2", 0), 0);
    // X509_check_ca returns nonzero for a certificate that may sign others; 1 here.
    EXPECT_EQ(X509_check_ca(certificate.get()), 1);
    EXPECT_EQ(Mode(files.privateKey), 0600u);
}

TEST_F(WebCertificateTest, TheFingerprintIsTheCertificatesSha256)
{
    WebCertificate certificate;
    ASSERT_EQ(certificate.Load(Pair("own.pem", "own.key"), {}, m_folder.path()), "");
    // The expected text is "SHA256:" and then each digest byte as two uppercase hex digits,
    // colon-separated; 32 bytes give 32 pairs with 31 colons.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(m_own.certificate.get(), EVP_sha256(), digest, &size);
    std::string expected = "SHA256:";
    for (unsigned int i = 0; i < size; ++i) {
        // Four bytes hold "XX:" and the terminating NUL.
        char pair[4];
        snprintf(pair, sizeof pair, i + 1 < size ? "%02X:" : "%02X", digest[i]);
        expected += pair;
    }
    EXPECT_EQ(certificate.Fingerprint(), expected);
}

TEST(WebCiphers, OnTls12EverySuiteIsForwardSecret)
{
    const QList<QSslCipher> ciphers = WebForwardSecretCiphers();
    size_t tls12 = 0;
    for (const QSslCipher& cipher : ciphers) {
        // Only TLS 1.2 suites are judged; suites of any other protocol are skipped.
        if (cipher.protocol() != QSsl::TlsV1_2)
            continue;
        ++tls12;
        EXPECT_EQ(cipher.keyExchangeMethod().toStdString(), "ECDH") << cipher.name().toStdString();
    }
    // Without this, a list with no TLS 1.2 suite would pass vacuously.
    EXPECT_GT(tls12, 0u);
}

}  // namespace
