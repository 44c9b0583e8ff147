/*
 * Keeps a device's record for a display control and fills it from the gateway. With a channel, the
 * constructor starts a link whose callback calls Store on the receive thread. Store copies the
 * datagram whole or record by record, as the store kind says, and the field readers copy bytes out
 * under the same mutex. The timer tick polls with an empty datagram while the link reports the
 * device silent.
 */
#include "house/CRecordDisplay.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

CRecordDisplay::CRecordDisplay(const Keywords& keywords, const MulticastKind* channel, size_t imageSize,
                               StoreKind store)
    : CUserControl(keywords), m_storeKind(store), m_image(imageSize)
{
    if (!channel)
        return;
    m_link = std::make_unique<CMulticastLink>(
        *channel, [this](const uint8_t* datagram, size_t size) { Store(datagram, size); });
    m_link->Start();
}

CRecordDisplay::~CRecordDisplay()
{
    // Stopped in the body, before any member is destroyed, because the link's callback stores into
    // this object's image.
    if (m_link)
        m_link->Stop();
}

long CRecordDisplay::OnTimer(UINT, long)
{
    if (!m_link || HoldsMouse())
        return 0;
    if (m_link->CheckSilence() == CMulticastLink::Silence::Silent)
        SendPoll();
    return 0;
}

bool CRecordDisplay::HoldsMouse() const { return m_hWnd && QWidget::mouseGrabber() == m_hWnd; }

void CRecordDisplay::SendPoll()
{
    static const uint8_t kNothing = 0;
    if (m_link)
        m_link->Send(&kNothing, 0);
}

void CRecordDisplay::Store(const uint8_t* datagram, size_t size)
{
    if (m_storeKind == StoreKind::NumberedRecords) {
        StoreNumbered(datagram, size);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes beyond the image are dropped, and a shorter datagram leaves the image's later bytes as
    // they were.
    std::memcpy(m_image.data(), datagram, std::min(size, m_image.size()));
}

// A record stored into a display the module made, as its receive thread stores it: for a test
// that loads the module and has no gateway.
MODULE_EXPORT void RecordDisplayStoreOfModule(CRecordDisplay* display, const uint8_t* datagram, size_t size)
{
    display->Store(datagram, size);
}

void CRecordDisplay::StoreNumbered(const uint8_t* datagram, size_t size)
{
    const size_t points = m_image.size() / 4;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only whole 6-byte records are read: a 20-byte datagram gives records at 0, 6 and 12, and its
    // last two bytes are ignored. Number 3 goes to image bytes 8 to 11.
    for (size_t at = 0; at + NUMBERED_RECORD_SIZE <= size; at += NUMBERED_RECORD_SIZE) {
        const size_t number = datagram[at];
        if (number < 1 || number > points) {
            TRACE("record numbered %u ignored: the points are 1 to %u\n", unsigned(number), unsigned(points));
            continue;
        }
        std::memcpy(&m_image[(number - 1) * 4], datagram + at + 2, 4);
    }
}

template <class T>
T CRecordDisplay::ValueAt(size_t offset) const
{
    T value{};
    std::lock_guard<std::mutex> lock(m_mutex);
    // An offset whose field would run past the image's end yields the zero value.
    if (offset + sizeof value <= m_image.size())
        std::memcpy(&value, &m_image[offset], sizeof value);
    return value;
}

int32_t CRecordDisplay::Int32At(size_t offset) const { return ValueAt<int32_t>(offset); }

float CRecordDisplay::FloatAt(size_t offset) const { return ValueAt<float>(offset); }

uint8_t CRecordDisplay::ByteAt(size_t offset) const { return ValueAt<uint8_t>(offset); }
