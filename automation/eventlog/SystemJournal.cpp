/*
 * Sends each event's fields to the journal socket as one datagram in the form Datagram builds.
 */
#include "SystemJournal.h"

void SystemJournal::Send(const std::vector<std::string>& fields)
{
    m_socket.Send(Datagram(fields));
}

std::string SystemJournal::Datagram(const std::vector<std::string>& fields)
{
    std::string datagram;
    for (const std::string& field : fields) {
        const size_t equals = field.find('=');
        // A field without a line feed goes as is, and so does one without '=', having no name to
        // frame.
        if (field.find('\n') == std::string::npos || equals == std::string::npos) {
            datagram += field;
        } else {
            const std::string_view value = std::string_view(field).substr(equals + 1);
            datagram.append(field, 0, equals);
            datagram += '\n';
            // Eight bytes, least significant first: a 300-byte value gives 2C 01 and six zeros.
            uint64_t size = value.size();
            for (int byte = 0; byte < 8; ++byte, size >>= 8)
                datagram += char(size & 0xff);
            datagram += value;
        }
        datagram += '\n';
    }
    return datagram;
}
