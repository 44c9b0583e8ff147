#pragma once
// TLS for the FTP server's tests: certificates and keys made on the spot (no key is kept in the
// repository), and a blocking OpenSSL client over any connected socket.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace tlstest {

using SslContextPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using SslPtr = std::unique_ptr<SSL, decltype(&SSL_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

inline std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(size));
}

// A self-signed certificate for `name` and its P-256 key (an RSA key of 2048 bits with `rsa`),
// both as PEM; the key encrypted with `passPhrase` when one is given.
struct Identity {
    std::string certificatePem;
    std::string keyPem;
    CertificatePtr certificate{nullptr, X509_free};

    explicit Identity(const std::string& name = "localhost", const char* passPhrase = nullptr, bool rsa = false)
    {
        KeyPtr key(rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"), EVP_PKEY_free);
        certificate.reset(X509_new());
        X509* x = certificate.get();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
        X509_NAME* subject = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
        X509_set_issuer_name(x, subject);
        X509_set_pubkey(x, key.get());
        X509_sign(x, key.get(), EVP_sha256());
        BioPtr certificateBio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_X509(certificateBio.get(), x);
        certificatePem = BioText(certificateBio.get());
        BioPtr keyBio(BIO_new(BIO_s_mem()), BIO_free);
        if (passPhrase)
            PEM_write_bio_PrivateKey(keyBio.get(), key.get(), EVP_aes_128_cbc(), nullptr, 0, nullptr,
                                     const_cast<char*>(passPhrase));
        else
            PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        keyPem = BioText(keyBio.get());
    }
};

// A blocking client on a connected socket (the descriptor stays the caller's). `maxVersion` 0:
// any version the library speaks.
class Client {
public:
    explicit Client(int fd, int maxVersion = 0)
    {
        SSL_CTX_set_verify(m_context.get(), SSL_VERIFY_NONE, nullptr);
        if (maxVersion) {
            // Old versions are off at the library's default security level.
            SSL_CTX_set_security_level(m_context.get(), 0);
            SSL_CTX_set_min_proto_version(m_context.get(), TLS1_VERSION);
            SSL_CTX_set_max_proto_version(m_context.get(), maxVersion);
        }
        m_ssl.reset(SSL_new(m_context.get()));
        SSL_set_fd(m_ssl.get(), fd);
    }
    // Offers TLS 1.2 at most, and only the suites of `ciphers` (OpenSSL's list syntax).
    void offerOnlyOnTls12(const char* ciphers)
    {
        SSL_set_max_proto_version(m_ssl.get(), TLS1_2_VERSION);
        SSL_set_cipher_list(m_ssl.get(), ciphers);
    }
    bool connect() { return SSL_connect(m_ssl.get()) == 1; }
    bool write(const std::string& data)
    {
        size_t written = 0;
        return SSL_write_ex(m_ssl.get(), data.data(), data.size(), &written) == 1;
    }
    // Exactly `size` bytes, fewer when the stream ends first.
    std::string read(size_t size)
    {
        std::string data(size, '\0');
        size_t done = 0;
        while (done < size) {
            size_t got = 0;
            if (SSL_read_ex(m_ssl.get(), data.data() + done, size - done, &got) != 1)
                break;
            done += got;
        }
        data.resize(done);
        return data;
    }
    // One line up to its CR LF, without them; empty when the stream ends first.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        size_t got = 0;
        while (SSL_read_ex(m_ssl.get(), &c, 1, &got) == 1) {
            line += c;
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
                return line.substr(0, line.size() - 2);
        }
        return {};
    }
    // The whole reply of an FTP command, its lines each ended by CR LF (the last begins "ddd ").
    std::string replyLines(const std::string& line)
    {
        write(line + "\r\n");
        std::string lines;
        for (;;) {
            const std::string reply = readLine();
            lines += reply + "\r\n";
            if (reply.size() < 4 || reply[3] == ' ')
                return lines;
        }
    }
    // The reply's last line, without its CR LF.
    std::string command(const std::string& line)
    {
        std::string lines = replyLines(line);
        lines.resize(lines.size() - 2);
        const size_t last = lines.rfind("\r\n");
        return last == std::string::npos ? lines : lines.substr(last + 2);
    }
    // Everything until the server's close_notify; false in `ended` when the stream ended otherwise.
    std::string readAll(bool& ended)
    {
        std::string data;
        char buffer[65536];
        size_t got = 0;
        while (SSL_read_ex(m_ssl.get(), buffer, sizeof buffer, &got) == 1)
            data.append(buffer, got);
        ended = SSL_get_error(m_ssl.get(), 0) == SSL_ERROR_ZERO_RETURN;
        return data;
    }
    // True when the server's close_notify is what ends the stream.
    bool readsCloseNotify()
    {
        char c;
        size_t got = 0;
        return SSL_read_ex(m_ssl.get(), &c, 1, &got) == 0 && SSL_get_error(m_ssl.get(), 0) == SSL_ERROR_ZERO_RETURN;
    }
    // Sends the close_notify.
    void close() { SSL_shutdown(m_ssl.get()); }
    // Asks for a new handshake on the connection (TLS 1.2) and runs it; true when it completed.
    bool renegotiate() { return SSL_renegotiate(m_ssl.get()) == 1 && SSL_do_handshake(m_ssl.get()) == 1; }
    X509* peerCertificate() const { return SSL_get0_peer_certificate(m_ssl.get()); }
    int version() const { return SSL_version(m_ssl.get()); }

private:
    SslContextPtr m_context{SSL_CTX_new(TLS_client_method()), SSL_CTX_free};
    SslPtr m_ssl{nullptr, SSL_free};
};

} // namespace tlstest
