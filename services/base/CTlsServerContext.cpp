#include "CTlsServerContext.h"

#include "PlainFile.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// A PEM file holds a key or a certificate chain; anything this large is not one.
constexpr off_t kPemFileLimit = 1024 * 1024;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using ContextPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePtr = std::unique_ptr<X509, CertificateFree>;

// The text of a file, wiped when it goes: it may hold the private key.
class PemText {
public:
    ~PemText() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
    std::string& Text() { return m_text; }
    BioPtr Bio() const { return BioPtr(BIO_new_mem_buf(m_text.data(), int(m_text.size()))); }

private:
    std::string m_text;
};

// OpenSSL's reason for the last failure, or `fallback` when it gave none.
std::string OpenSslReason(const char* fallback)
{
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (error == 0)
        return fallback;
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return std::string(fallback) + " (" + text + ")";
}

// Reads a plain file of at most kPemFileLimit bytes; with `secret`, only one that no one but its
// owner may read or write. Empty `reason` on success.
std::string ReadPemFile(const std::string& path, bool secret, PemText& pem)
{
    if (path.empty())
        return "is not set";
    UniqueFd file = OpenPlainFile(path.c_str(), O_RDONLY);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0)
        return std::string("can not be opened: ") + std::strerror(errno);
    if (secret && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[16];
        snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return std::string("may be read by others (mode ") + mode + "): only its owner may (chmod 600)";
    }
    if (st.st_size > kPemFileLimit)
        return "is larger than a PEM file can be";
    std::string& text = pem.Text();
    text.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(file.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::string("can not be read: ") + std::strerror(errno);
        if (n == 0)
            break;
        done += size_t(n);
    }
    text.resize(done);
    return {};
}

// An encrypted key is refused instead of asking for its pass phrase on the terminal.
int NoPassPhrase(char*, int, int, void*)
{
    return 0;
}

std::string UseCertificateChain(SSL_CTX* context, const PemText& pem)
{
    BioPtr bio = pem.Bio();
    CertificatePtr leaf(bio ? PEM_read_bio_X509_AUX(bio.get(), nullptr, NoPassPhrase, nullptr) : nullptr);
    if (!leaf)
        return OpenSslReason("holds no PEM certificate");
    if (SSL_CTX_use_certificate(context, leaf.get()) != 1)
        return OpenSslReason("can not be used");
    // The rest of the file: the chain up to the authority, sent along with the certificate.
    while (CertificatePtr next{PEM_read_bio_X509(bio.get(), nullptr, NoPassPhrase, nullptr)}) {
        if (SSL_CTX_add0_chain_cert(context, next.get()) != 1)
            return OpenSslReason("holds a chain certificate that can not be used");
        next.release(); // the context owns it now
    }
    const unsigned long last = ERR_peek_last_error();
    if (ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE)
        ERR_clear_error(); // the file's end
    else if (last != 0)
        return OpenSslReason("holds a chain certificate that does not read");
    return {};
}

std::string UsePrivateKey(SSL_CTX* context, const PemText& pem)
{
    BioPtr bio = pem.Bio();
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassPhrase, nullptr) : nullptr);
    if (!key)
        return OpenSslReason("holds no PEM private key without a pass phrase");
    if (SSL_CTX_use_PrivateKey(context, key.get()) != 1 || SSL_CTX_check_private_key(context) != 1)
        return OpenSslReason("does not belong to the certificate");
    return {};
}

// Reads a PEM file (`secret`: see ReadPemFile) and hands it to `use`; "" or why it failed.
std::string UseFile(SSL_CTX* context, const std::string& path, bool secret,
                    std::string (*use)(SSL_CTX*, const PemText&))
{
    PemText pem;
    const std::string refused = ReadPemFile(path, secret, pem);
    return refused.empty() ? use(context, pem) : refused;
}

ContextPtr NewServerContext()
{
    ContextPtr context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context.get(), CTlsServerContext::FORWARD_SECRET_SUITES) != 1)
        return {nullptr, SSL_CTX_free};
    // The server's order of ciphers wins; a client can not make the server renegotiate.
    SSL_CTX_set_options(context.get(), SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_default_passwd_cb(context.get(), NoPassPhrase);
    return context;
}

} // namespace

std::shared_ptr<const CTlsServerContext> CTlsServerContext::Load(const std::string& certificateFile,
                                                                 const std::string& keyFile, Failure& failure)
{
    ERR_clear_error();
    auto context = NewServerContext();
    if (!context) {
        failure = {Failure::File::Certificate, OpenSslReason("can not be used: no TLS context")};
        return nullptr;
    }
    failure = {Failure::File::Certificate, UseFile(context.get(), certificateFile, false, UseCertificateChain)};
    if (failure.reason.empty())
        failure = {Failure::File::PrivateKey, UseFile(context.get(), keyFile, true, UsePrivateKey)};
    if (!failure.reason.empty())
        return nullptr;
    return std::shared_ptr<const CTlsServerContext>(new CTlsServerContext(context.release()));
}

void CTlsServerContext::ContextFree::operator()(ssl_ctx_st* context) const
{
    SSL_CTX_free(context);
}
