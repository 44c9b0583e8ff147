// The FTP server's TLS settings: what loads, and the message that ends the start for what does not.
#include "CSettingsProfile.h"
#include "CTlsServerContext.h"
#include "FtpTestSupport.h"
#include "FtpTlsSettings.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FtpTlsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A second identity gives a key that does not match m_identity's certificate, and a
        // certificate that chain.pem appends after the first one.
        const tlstest::Identity other("other.example");
        // This identity's key is sealed with a pass phrase, so its key file is one the loader
        // cannot read without one.
        const tlstest::Identity locked("localhost", "pass phrase");
        Write("cert.pem", m_identity.certificatePem, 0644);
        Write("key.pem", m_identity.keyPem, 0600);
        // The modes 0640, 0604 and 0620 each grant the group or others one permission bit; each of
        // them is expected to be refused as readable by others.
        Write("key-0640.pem", m_identity.keyPem, 0640);
        Write("key-0604.pem", m_identity.keyPem, 0604);
        Write("key-0620.pem", m_identity.keyPem, 0620);
        Write("other-key.pem", other.keyPem, 0600);
        Write("locked-key.pem", locked.keyPem, 0600);
        // The PEM frame is in place but its body does not decode, so the file is expected to hold
        // no certificate at all.
        Write("garbage.pem", "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n", 0644);
        Write("chain.pem", m_identity.certificatePem + other.certificatePem, 0644);
        // A good first certificate followed by a broken block is expected to be refused for the
        // chain, not taken as the first certificate alone.
        Write("chain-garbage.pem", m_identity.certificatePem + "-----BEGIN CERTIFICATE-----\n!!\n-----END CERTIFICATE-----\n", 0644);
        // The names and contents are swapped: a key where the certificate belongs, and a
        // certificate where the key belongs.
        Write("key-in-cert.pem", m_identity.keyPem, 0600);
        Write("cert-in-key.pem", m_identity.certificatePem, 0600);
        ::mkfifo(m_folder.file("fifo.pem").c_str(), 0600);
    }

    // The mode is set after the write, so each file ends with exactly the mode given here,
    // whatever mode the write created it with.
    void Write(const std::string& name, const std::string& text, mode_t mode) const
    {
        m_folder.write(name, text);
        ::chmod(m_folder.file(name).c_str(), mode);
    }

    // An empty name maps to an empty path, so "" in a case means the setting is unset rather than
    // pointing at the folder itself.
    std::string File(const char* name) const { return *name ? m_folder.file(name) : std::string(); }

    tlstest::Identity m_identity;
    ftptest::TempFolder m_folder;
};

TEST_F(FtpTlsSettingsTest, GoodValuesLoadAndTheModeFollowsTheCertificate)
{
    struct Case {
        const char* mode;
        const char* certificate;
        const char* key;
        FtpTlsMode expected;
    } cases[] = {
        {"", "", "", FtpTlsMode::Off},
        {"", "cert.pem", "key.pem", FtpTlsMode::Allowed},
        {"allowed", "cert.pem", "key.pem", FtpTlsMode::Allowed},
        {"required", "chain.pem", "key.pem", FtpTlsMode::Required},
        {"Required", "cert.pem", "key.pem", FtpTlsMode::Required},
        {"off", "", "", FtpTlsMode::Off},
        // Off reads no file: one that would not load does not matter.
        {"off", "garbage.pem", "key-0640.pem", FtpTlsMode::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.certificate + " " + c.key);
        FtpTls tls;
        // The mode starts at Required so that each case, Off included, shows FtpLoadTls setting
        // the mode rather than leaving it as it was.
        tls.mode = FtpTlsMode::Required;
        EXPECT_EQ(FtpLoadTls(c.mode, File(c.certificate), File(c.key), tls), "");
        EXPECT_EQ(tls.mode, c.expected);
        // A context is expected exactly when the mode is not Off.
        EXPECT_EQ(bool(tls.context), c.expected != FtpTlsMode::Off);
    }
}

TEST_F(FtpTlsSettingsTest, WhatDoesNotLoadIsNamedWithItsKey)
{
    struct Case {
        const char* mode;
        const char* certificate;
        const char* key;
        std::string message; // the start of it; the file's path stands for "@"
    } cases[] = {
        {"maybe", "cert.pem", "key.pem", "FtpTls: 'maybe' is none of off, allowed and required"},
        {"on", "", "", "FtpTls: 'on' is none of off, allowed and required"},
        {"required", "", "", "FtpTls: 'required' needs FtpCertificate and FtpPrivateKey"},
        {"allowed", "", "", "FtpTls: 'allowed' needs FtpCertificate and FtpPrivateKey"},
        {"", "cert.pem", "", "FtpPrivateKey: '' is not set, but FtpCertificate is"},
        {"required", "", "key.pem", "FtpCertificate: '' is not set, but FtpPrivateKey is"},
        // Half a pair is refused in every mode, not taken as TLS off.
        {"", "", "key.pem", "FtpCertificate: '' is not set, but FtpPrivateKey is"},
        {"off", "", "key.pem", "FtpCertificate: '' is not set, but FtpPrivateKey is"},
        {"off", "cert.pem", "", "FtpPrivateKey: '' is not set, but FtpCertificate is"},
        {"", "cert.pem", "key-0640.pem", "FtpPrivateKey: '@' may be read by others (mode 0640): only its owner may (chmod 600)"},
        {"", "cert.pem", "key-0604.pem", "FtpPrivateKey: '@' may be read by others (mode 0604)"},
        {"", "cert.pem", "key-0620.pem", "FtpPrivateKey: '@' may be read by others (mode 0620)"},
        {"", "cert.pem", "missing.pem", "FtpPrivateKey: '@' can not be opened: No such file or directory"},
        {"", "missing.pem", "key.pem", "FtpCertificate: '@' can not be opened: No such file or directory"},
        {"", "garbage.pem", "key.pem", "FtpCertificate: '@' holds no PEM certificate"},
        {"", "key-in-cert.pem", "key.pem", "FtpCertificate: '@' holds no PEM certificate"},
        {"", "chain-garbage.pem", "key.pem", "FtpCertificate: '@' holds a chain certificate that does not read"},
        {"", "cert.pem", "cert-in-key.pem", "FtpPrivateKey: '@' holds no PEM private key without a pass phrase"},
        {"", "cert.pem", "locked-key.pem", "FtpPrivateKey: '@' holds no PEM private key without a pass phrase"},
        {"", "cert.pem", "other-key.pem", "FtpPrivateKey: '@' does not belong to the certificate"},
        // Neither read nor waited for: a pipe would hold the start.
        {"", "fifo.pem", "key.pem", "FtpCertificate: '@' can not be opened: Invalid argument"},
        {"", "cert.pem", "fifo.pem", "FtpPrivateKey: '@' can not be opened: Invalid argument"},
    };
    ::chmod(m_folder.file("cert.pem").c_str(), 0644);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.certificate + " " + c.key);
        std::string expected = c.message;
        // Only the first '@' is replaced, with the key's path when the message starts with
        // FtpPrivateKey and the certificate's otherwise; "FtpPrivateKey: '@' ..." with
        // key-0640.pem becomes that file's full path in the folder.
        const size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, File(expected.rfind("FtpPrivateKey", 0) == 0 ? c.key : c.certificate));
        FtpTls tls;
        const std::string message = FtpLoadTls(c.mode, File(c.certificate), File(c.key), tls);
        // Only the prefix is compared, so the text after it, such as the chmod hint the 0640 case
        // spells out, may go on.
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
        // Every failed load leaves the mode Off and no context, whatever mode was asked for.
        EXPECT_EQ(tls.mode, FtpTlsMode::Off);
        EXPECT_FALSE(tls.context);
    }
}

TEST_F(FtpTlsSettingsTest, TheStartsCheckReadsTheSettingsProfile)
{
    // The settings profile's file is global, so the previous one is kept here and restored at the
    // end for the tests that follow.
    const std::string previousProfile = CSettingsProfile::GetFile();
    CSettingsProfile::SetFile(m_folder.file("settings.ini"));
    using namespace FtpTlsSettings;
    // The three settings are written under the profile's section with the keys FtpTlsSettings
    // names, so the check reads them just as the start would.
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, CERTIFICATE.key, File("cert.pem"));
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, PRIVATE_KEY.key, File("key.pem"));
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, MODE.key, "required");
    EXPECT_EQ(CheckFtpTlsSettings(), "");
    FtpTls tls;
    EXPECT_EQ(ReadFtpTls(tls), "");
    EXPECT_EQ(tls.mode, FtpTlsMode::Required);
    ::chmod(File("key.pem").c_str(), 0644);
    // rfind with position 0 equals 0 only when the message starts with the given text.
    EXPECT_EQ(CheckFtpTlsSettings().rfind("FtpPrivateKey: '" + File("key.pem") + "' may be read by others", 0), 0u);
    CSettingsProfile::SetFile(previousProfile);
}

} // namespace
