#pragma once
// The certificate the web door shows: the settings' own pair, else FTP's, else the pair the
// station makes at the first start with the door on, below the program folder, and keeps. Either
// way the key file may be read by its owner alone, and the pair is checked as FTP's is before Qt's
// TLS gets it. Its SHA-256 fingerprint lets a client pin it.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <string>
#include <vector>

struct WebKeyPair {
    std::string certificate;  // PEM files; both empty: not set
    std::string privateKey;

    bool IsSet() const { return !certificate.empty(); }
};

class WebCertificate {
public:
    // Below the program folder; the key made with mode 0600, its folder 0700 when missing.
    static constexpr const char* MADE_CERTIFICATE = "Certificates/station.pem";
    static constexpr const char* MADE_KEY = "Certificates/station.key";
    enum class Source { Settings, Ftp, Made };

    // Loads `own` when set, else `ftp` when set, else the pair in `programFolder`, made first when
    // both of its files are missing. "" when loaded, else why not, naming the file.
    std::string Load(const WebKeyPair& own, const WebKeyPair& ftp, const std::string& programFolder);

    Source From() const { return m_source; }
    const WebKeyPair& Files() const { return m_files; }
    // "SHA256:" and the certificate's digest in hexadecimal pairs, as OpenSSL's `x509 -fingerprint
    // -sha256` shows it.
    const std::string& Fingerprint() const { return m_fingerprint; }
    // Qt's TLS for the door: the pair, TLS 1.2 and newer, and on 1.2 the forward-secret suites.
    QSslConfiguration Configuration() const;

private:
    Source m_source = Source::Made;
    WebKeyPair m_files;
    std::string m_fingerprint;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
};

// Makes a self-signed pair for `names` (host names) and `addresses` (dotted IPv4) in the two
// files, neither of which may exist: "" or why not. The key is written with mode 0600.
std::string MakeWebCertificate(const WebKeyPair& files, const std::vector<std::string>& names,
                               const std::vector<std::string>& addresses);
// The station's names and IPv4 addresses, as its certificate names them.
std::vector<std::string> StationNames();
std::vector<std::string> StationAddresses();
// The forward-secret suites of CTlsServerContext as Qt names them (the TLS 1.2 ones and TLS 1.3's).
QList<QSslCipher> WebForwardSecretCiphers();
