/*
 * Loads the door's TLS certificate and key, or makes a self-signed P-256 pair below the program
 * folder when no pair is set and neither made file exists. Load picks the settings' pair, else
 * FTP's, else the made one. It has CTlsServerContext check the pair, reads the chain into Qt and
 * the key through OpenSSL into a QSslKey, and keeps a SHA-256 fingerprint. Configuration then
 * hands that chain and key to Qt's TLS with forward-secret suites only. Files are read with a size
 * bound, and key text is wiped once it has been parsed or written.
 */
#include "WebCertificate.h"

#include "CBoundedRead.h"
#include "CTlsServerContext.h"
#include "PlainFile.h"
#include "SshSecretFile.h"
#include "WipedText.h"

#include <QCryptographicHash>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSslCipher>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// A PEM file holds a key or a certificate chain; anything this large is not one.
constexpr size_t kPemFileLimit = 1024 * 1024;
// That is 3660 days, so a made certificate lasts at least ten years even counting leap days.
constexpr long kValidDays = 10 * 366;

// This deleter lets unique_ptr free each OpenSSL object with its own free function, so every early
// return below releases what was made.
template <typename T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION, X509_EXTENSION_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, OpenSslFree<BIGNUM, BN_free>>;
using ContextPtr = std::unique_ptr<SSL_CTX, OpenSslFree<SSL_CTX, SSL_CTX_free>>;

// Reads the whole file into `text`, at most kPemFileLimit bytes. It returns "" on success, else
// the reason, which the caller prefixes with the path.
std::string ReadPlainText(const std::string& path, std::string& text)
{
    text.clear();
    UniqueFd file = OpenPlainFile(path.c_str(), O_RDONLY);
    if (!file.IsOpen())
        return std::string("can not be opened: ") + std::strerror(errno);
    CBoundedRead reader(path, kPemFileLimit, file.Get());
    switch (reader.ReadAll([&](const char* data, size_t size) { text.append(data, size); })) {
    case CBoundedRead::State::AtEnd:
        return {};
    case CBoundedRead::State::Failed:
        return std::string("can not be read: ") + std::strerror(errno);
    // Every other state the bounded read can end in is reported as a file too large.
    default:
        return "is larger than a PEM file can be";
    }
}

// Copies what was written to a memory BIO; an empty BIO gives an empty string.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, size_t(size)) : std::string();
}

// Writes `text` to a new file (never one that is there, never through a link) with `mode`.
std::string WriteNewFile(const std::string& path, const std::string& text, mode_t mode)
{
    // With O_EXCL, an existing path makes the open fail, and the caller gets "can not be made"
    // with the errno text.
    UniqueFd out = OpenPlainFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!out.IsOpen())
        return path + " can not be made: " + std::strerror(errno);
    size_t done = 0;
    while (done < text.size()) {
        // A short write resumes from `done` and an interrupted one is retried; a write of zero
        // bytes counts as a failure.
        const ssize_t n = ::write(out.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return path + " can not be written: " + std::strerror(errno);
        done += size_t(n);
    }
    // Success is reported only after fsync, so it means the bytes reached the disk.
    if (::fsync(out.Get()) != 0)
        return path + " can not be written: " + std::strerror(errno);
    return {};
}

// Builds one v3 extension from its configuration text, with the certificate as both issuer and
// subject so a "hash" key identifier can be computed, then appends it. Returns false when the text
// is refused or the extension can not be added.
bool AddExtension(X509* certificate, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Accepts only names under 254 characters made of ASCII letters, digits, hyphens and dots. A host
// name with an underscore, for example, is left out of the certificate.
bool IsDnsName(const std::string& name)
{
    return !name.empty() && name.size() < 254 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
               std::string::npos;
}

std::string AlternativeNames(const std::vector<std::string>& names, const std::vector<std::string>& addresses)
{
    std::string text;
    for (const std::string& name : names)
        if (IsDnsName(name))
            text += (text.empty() ? "DNS:" : ",DNS:") + name;
    for (const std::string& address : addresses)
        text += (text.empty() ? "IP:" : ",IP:") + address;
    return text;
}

X509Ptr SelfSigned(EVP_PKEY* key, const std::vector<std::string>& names, const std::vector<std::string>& addresses)
{
    X509Ptr certificate(X509_new());
    BignumPtr serial(BN_new());
    // Version value 2 marks an X.509 v3 certificate, which the extensions need. The serial is 127
    // random bits, so it is non-negative and fits in 16 bytes.
    if (!certificate || !serial || X509_set_version(certificate.get(), 2) != 1 ||
        BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        return nullptr;
    // The certificate is valid from one hour before now, so a client whose clock runs a little
    // behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidDays * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    // The common name is the first of `names`; StationNames puts the host name first, or
    // "localhost" when there is none.
    const std::string common = names.empty() ? std::string("station") : names.front();
    if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(common.c_str()), -1, -1, 0) != 1 ||
        X509_set_issuer_name(certificate.get(), subject) != 1 || X509_set_pubkey(certificate.get(), key) != 1)
        return nullptr;
    // A certificate of its own authority, so that a client may take it as the one it trusts.
    const std::string alternative = AlternativeNames(names, addresses);
    // keyCertSign goes with CA:TRUE so that the certificate stands as its own issuer. A failure at
    // any step here, the signature included, gives null.
    if (!AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(certificate.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(certificate.get(), NID_subject_key_identifier, "hash") ||
        (!alternative.empty() && !AddExtension(certificate.get(), NID_subject_alt_name, alternative)) ||
        X509_sign(certificate.get(), key, EVP_sha256()) == 0)
        return nullptr;
    return certificate;
}

// Also true when lstat fails for any reason but a missing path, so a path that can not be checked
// counts as present and nothing is made over it. lstat does not follow links, so a dangling link
// counts as there.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// An existing folder keeps its mode; only a folder made here is set to 0700, and a failing chmod
// is not reported.
std::string MakeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return {};
    std::filesystem::create_directories(folder, error);
    if (error)
        return folder.string() + " can not be made: " + error.message();
    ::chmod(folder.c_str(), 0700);
    return {};
}

// The program folder's pair, made when both of its files are missing; one without the other is
// left for its owner to mend.
std::string MadePair(const std::string& programFolder, WebKeyPair& files)
{
    // `files` gets the made pair's paths before any check, so the caller can name them even when
    // this fails.
    const std::filesystem::path folder(programFolder);
    files = {(folder / WebCertificate::MADE_CERTIFICATE).string(), (folder / WebCertificate::MADE_KEY).string()};
    const bool certificate = Exists(files.certificate), key = Exists(files.privateKey);
    if (certificate && key)
        return {};
    // When exactly one file is present, the load fails with a message naming both files, and
    // nothing is made or removed.
    if (certificate != key)
        return (certificate ? files.certificate + " is there without " + files.privateKey
                            : files.privateKey + " is there without " + files.certificate) +
               ": remove it, and the station makes a new pair";
    if (std::string failed = MakeFolder(std::filesystem::path(files.certificate).parent_path()); !failed.empty())
        return failed;
    // The pair is made for the host's names and IPv4 addresses as they are at this moment.
    return MakeWebCertificate(files, StationNames(), StationAddresses());
}

}  // namespace

std::string MakeWebCertificate(const WebKeyPair& files, const std::vector<std::string>& names,
                               const std::vector<std::string>& addresses)
{
    // A fresh P-256 key; if key generation fails, no certificate is tried and the same "could not
    // be made" message is returned.
    KeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr certificate = key ? SelfSigned(key.get(), names, addresses) : nullptr;
    BioPtr keyText(BIO_new(BIO_s_mem())), certificateText(BIO_new(BIO_s_mem()));
    if (!certificate || !keyText || !certificateText ||
        PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(certificateText.get(), certificate.get()) != 1)
        return "no certificate could be made for " + files.certificate;
    // The key is written first and its PEM text wiped right after; the certificate is written only
    // once the key succeeded. If the certificate's write then fails, the key file stays, and the
    // next MadePair reports it as alone.
    std::string secret = BioText(keyText.get());
    std::string failed = WriteNewFile(files.privateKey, secret, 0600);
    Wipe(secret);
    if (failed.empty())
        failed = WriteNewFile(files.certificate, BioText(certificateText.get()), 0644);
    return failed;
}

// The host name comes first when it is set and is not "localhost", then always "localhost": for
// example {"pc1", "localhost"}, or just {"localhost"}.
std::vector<std::string> StationNames()
{
    std::vector<std::string> names;
    const std::string host = QHostInfo::localHostName().toStdString();
    if (!host.empty() && host != "localhost")
        names.push_back(host);
    names.push_back("localhost");
    return names;
}

// Keeps every IPv4 address Qt lists for the interfaces and leaves out IPv6 addresses.
std::vector<std::string> StationAddresses()
{
    std::vector<std::string> addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.push_back(address.toString().toStdString());
    return addresses;
}

// OpenSSL expands CTlsServerContext's suite string on a throwaway server context, and each suite
// Qt knows by the same name is kept. The list is empty when the string is refused.
QList<QSslCipher> WebForwardSecretCiphers()
{
    QList<QSslCipher> ciphers;
    ContextPtr context(SSL_CTX_new(TLS_server_method()));
    if (!context || SSL_CTX_set_cipher_list(context.get(), CTlsServerContext::FORWARD_SECRET_SUITES) != 1)
        return ciphers;
    STACK_OF(SSL_CIPHER)* list = SSL_CTX_get_ciphers(context.get());
    for (int i = 0; i < sk_SSL_CIPHER_num(list); ++i) {
        const QSslCipher cipher(QString::fromLatin1(SSL_CIPHER_get_name(sk_SSL_CIPHER_value(list, i))));
        if (!cipher.isNull())
            ciphers.push_back(cipher);
    }
    return ciphers;
}

std::string WebCertificate::Load(const WebKeyPair& own, const WebKeyPair& ftp, const std::string& programFolder)
{
    // Earlier state is cleared first, so after a failed load the chain, key and fingerprint are
    // empty.
    m_chain.clear();
    m_key.clear();
    m_fingerprint.clear();
    // The source is chosen by whether a certificate path is set; the key path is not looked at
    // here.
    m_source = own.IsSet() ? Source::Settings : ftp.IsSet() ? Source::Ftp : Source::Made;
    m_files = own.IsSet() ? own : ftp;
    if (m_source == Source::Made)
        if (std::string failed = MadePair(programFolder, m_files); !failed.empty())
            return failed;
    // The pair as FTP's TLS checks it: the key for its owner alone and the certificate's own.
    CTlsServerContext::Failure failure;
    // CTlsServerContext checks the pair before Qt reads anything, and its failure names the key
    // file or the certificate file, whichever it blames.
    if (!CTlsServerContext::Load(m_files.certificate, m_files.privateKey, failure))
        return (failure.file == CTlsServerContext::Failure::File::PrivateKey ? m_files.privateKey
                                                                              : m_files.certificate) +
               " " + failure.reason;
    std::string text;
    if (std::string refused = ReadPlainText(m_files.certificate, text); !refused.empty())
        return m_files.certificate + " " + refused;
    m_chain = QSslCertificate::fromData(QByteArray::fromStdString(text), QSsl::Pem);
    // `text` is reused for the key, which ReadSecretFile reads under the same size bound.
    if (std::string refused = ReadSecretFile(m_files.privateKey, kPemFileLimit, text); !refused.empty())
        return m_files.privateKey + " " + refused;
    BioPtr bio(BIO_new_mem_buf(text.data(), int(text.size())));
    // The PEM text is wiped right after parsing, before either result is checked, so it is wiped
    // on the failing path too.
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    Wipe(text);
    if (m_chain.isEmpty() || !key)
        return m_files.certificate + " does not load";
    // Qt takes the key's handle and frees it with the key.
    m_key = QSslKey(Qt::HANDLE(key.release()), QSsl::PrivateKey);
    // The fingerprint is taken from the first certificate in the chain. For example, digest bytes
    // 0xAB, 0x01, … become "SHA256:AB:01:…", 32 colon-separated pairs in all.
    const QByteArray digest = m_chain.front().digest(QCryptographicHash::Sha256);
    m_fingerprint = "SHA256:" + digest.toHex(':').toUpper().toStdString();
    return {};
}

QSslConfiguration WebCertificate::Configuration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setCiphers(WebForwardSecretCiphers());
    return configuration;
}
