/*
 * Reads the web door's keys from the settings profile into WebSettings, and checks at the start
 * that a named certificate and key load. Read stops at the first refused key and keeps only that
 * reason for `error`, reading the port's number last. CheckWebSettings runs Read, then asks
 * CTlsServerContext to load the pair only when a certificate is named, and quotes the key and path
 * of the file that failed.
 */
#include "WebSettings.h"

#include "CTlsServerContext.h"
#include "DoorKeys.h"
#include "ListenSettings.h"

namespace {

std::string Refused(const ProfileSetting& setting, const std::string& value, const std::string& why)
{
    return std::string(setting.key) + ": '" + value + "' " + why;
}

}  // namespace

std::optional<WebSettings> WebSettings::Read(std::string* error)
{
    WebSettings settings;
    std::string port;
    // Each later read runs only while nothing was refused, so the first refusal is the one
    // reported.
    std::string refused = ReadDoorKey(PORT, port);
    if (refused.empty())
        refused = ReadDoorKey(CERTIFICATE, settings.certificate);
    if (refused.empty())
        refused = ReadDoorKey(PRIVATE_KEY, settings.privateKey);
    // Half a pair is a mistake: the door would show another certificate without a word.
    if (refused.empty() && settings.certificate.empty() != settings.privateKey.empty())
        refused = settings.certificate.empty() ? Refused(CERTIFICATE, "", "is not set, but WebPrivateKey is")
                                               : Refused(PRIVATE_KEY, "", "is not set, but WebCertificate is");
    if (refused.empty()) {
        // The panel's keys are read only when the door's keys read; a refusal of theirs lands in
        // `refused` like the others.
        std::optional<WebPanelSettings> panel = WebPanelSettings::Read(&refused);
        if (panel)
            settings.panel = *panel;
    }
    if (!refused.empty()) {
        if (error)
            *error = refused;
        return std::nullopt;
    }
    // An empty value leaves port 0, the door closed; otherwise the number comes from
    // ReadPortSetting, which is handed `error` itself.
    if (!port.empty()) {
        const std::optional<uint16_t> number = ReadPortSetting(PORT, error);
        if (!number)
            return std::nullopt;
        settings.port = *number;
    }
    return settings;
}

std::string CheckWebSettings()
{
    std::string error;
    const std::optional<WebSettings> settings = WebSettings::Read(&error);
    if (!settings)
        return error;
    // No certificate named means nothing to load here; a pair made elsewhere is not checked by
    // this call.
    if (settings->certificate.empty())
        return {};
    CTlsServerContext::Failure failure;
    if (CTlsServerContext::Load(settings->certificate, settings->privateKey, failure))
        return {};
    // The failure says which of the two files did not load, so the message names that key and that
    // file's path.
    return failure.file == CTlsServerContext::Failure::File::PrivateKey
               ? Refused(WebSettings::PRIVATE_KEY, settings->privateKey, failure.reason)
               : Refused(WebSettings::CERTIFICATE, settings->certificate, failure.reason);
}
