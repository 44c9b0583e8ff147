/*
 * Converts text between UTF-8 and the station's code page. StationText refuses rather than alters:
 * it keeps a result only when its code-page form reads back as the same text.
 */
#include "WebText.h"

#include "Cp1252.h"

#include <QString>
#include <QStringDecoder>

std::optional<std::string> StationText(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    if (decoder.hasError())
        return std::nullopt;
    std::string station = a_QStringToAnsi(text);
    if (a_AnsiToQString(station) != text)
        return std::nullopt;  // a character the code page lacks became '?'
    return station;
}

std::string Utf8Text(const std::string& station)
{
    return a_AnsiToQString(station).toStdString();
}
