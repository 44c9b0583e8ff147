#pragma once
// A button-like display of one device's record: the control keeps the device's last record as a
// byte image and offers its fields, read-only, through its data.* keywords; it shows only its
// background and bitmap. A display with a channel receives the record from the device's gateway
// on the building-automation channel and polls the gateway on its timer tick while the device is
// silent. The receive thread stores and the user-interface thread reads under one lock.

#include "CMulticastLink.h"
#include "CUserControl.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CRecordDisplay : public CUserControl {
public:
    // How the receive thread takes an accepted datagram into the image.
    enum class StoreKind { WholeRecord, NumberedRecords };

    // A display of a record of `imageSize` bytes, zero until something is stored; without a
    // channel (null) nothing fills it.
    CRecordDisplay(const Keywords& keywords, const MulticastKind* channel, size_t imageSize, StoreKind store);
    ~CRecordDisplay() override;
    CRecordDisplay(const CRecordDisplay&) = delete;
    CRecordDisplay& operator=(const CRecordDisplay&) = delete;

    // The silence check of the channel; a silent device is polled. Nothing while the control's
    // own window holds the mouse.
    long OnTimer(UINT code, long param) override;

    // Takes a datagram into the image as the receive thread does.
    void Store(const uint8_t* datagram, size_t size);
    // Sends the poll (an empty datagram) to the group on the kind's port, when the channel is up.
    void SendPoll();

    // Fields of the image, little-endian; offsets are the record's.
    int32_t Int32At(size_t offset) const;
    float FloatAt(size_t offset) const;
    uint8_t ByteAt(size_t offset) const;

    const CMulticastLink* Link() const { return m_link.get(); }

    // The records of a numbered datagram: 6 bytes each, the point number 1..n first, a byte not
    // read, then a 32-bit value that goes to the image at 4 x (number - 1).
    static constexpr size_t NUMBERED_RECORD_SIZE = 6;

protected:
    // The mouse is held by the control's own window.
    bool HoldsMouse() const;

private:
    template <class T>
    T ValueAt(size_t offset) const;
    void StoreNumbered(const uint8_t* datagram, size_t size);

    const StoreKind m_storeKind;
    mutable std::mutex m_mutex;  // guards m_image between the receive thread and its readers
    std::vector<uint8_t> m_image;
    std::unique_ptr<CMulticastLink> m_link;
};
