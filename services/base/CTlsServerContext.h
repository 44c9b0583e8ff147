#pragma once
// The server side of TLS: a certificate (with its chain) and its private key, both PEM files,
// loaded once and shared by every connection. Only TLS 1.2 and newer are spoken. The key file
// must be a plain file that only its owner may read or write: a key that others can read is
// known to them, so it is refused rather than used.

#include <memory>
#include <string>

struct ssl_ctx_st;

class CTlsServerContext {
public:
    // TLS 1.2 suites with an ephemeral key exchange only, as OpenSSL's cipher list spells them: a
    // key that leaks later opens no recorded session. (Every TLS 1.3 suite is one.) Every door
    // that speaks TLS takes this list.
    static constexpr const char* FORWARD_SECRET_SUITES = "ECDHE+AESGCM:ECDHE+CHACHA20:ECDHE+AES:!aNULL";

    // Why a load failed: which file, and what is wrong with it (the path not included).
    struct Failure {
        enum class File { Certificate, PrivateKey } file = File::Certificate;
        std::string reason;
    };

    // Null when either file does not load; `failure` says why.
    static std::shared_ptr<const CTlsServerContext> Load(const std::string& certificateFile,
                                                          const std::string& keyFile, Failure& failure);

    ssl_ctx_st* Get() const { return m_context.get(); }

private:
    struct ContextFree {
        void operator()(ssl_ctx_st* context) const;
    };

    explicit CTlsServerContext(ssl_ctx_st* context) : m_context(context) {}

    std::unique_ptr<ssl_ctx_st, ContextFree> m_context;
};
