#pragma once
// The web door as the settings profile opens it: closed unless `WebPort` is set, and the
// certificate it shows. These are door keys: a value that does not read ends the start.

#include "ProfileSetting.h"
#include "WebPanelSettings.h"

#include <cstdint>
#include <optional>
#include <string>

struct WebSettings {
    static constexpr ProfileSetting PORT{"WebPort", ProfileType::Number, "",
                                         "TCP port of the web door, HTTPS only (1 to 65535); missing or empty: no "
                                         "web door"};
    static constexpr ProfileSetting CERTIFICATE{
        "WebCertificate", ProfileType::Text, "",
        "PEM file of the web door's certificate, its chain after it; empty or missing: FTP's pair when "
        "FtpCertificate is set, else Certificates/station.pem in the program folder, made at the first start"};
    static constexpr ProfileSetting PRIVATE_KEY{
        "WebPrivateKey", ProfileType::Text, "",
        "PEM file of WebCertificate's private key, without a pass phrase; no one but its owner may read it"};

    uint16_t port = 0;        // 0: the door is closed
    std::string certificate;  // both empty: FTP's pair or the station's own
    std::string privateKey;
    WebPanelSettings panel;   // the browser panels behind the door

    // The settings profile's values, or nothing with `error` naming the key and its value.
    static std::optional<WebSettings> Read(std::string* error = nullptr);
};

// The start's check of the door's keys and of the files they name: "" when they read. A pair the
// station makes itself is not made here.
std::string CheckWebSettings();
