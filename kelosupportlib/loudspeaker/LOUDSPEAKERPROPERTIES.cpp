/*
 * Implements the loudspeaker preset button. Its keyword table keeps the speaker file name as a
 * saved keyword. The context-menu hook adds an "Apply" entry, and a run-menu message sends the
 * name with ",1" as a text set-request through the control's requests. Painting draws the bitmap
 * at its own size, or fills the face light blue when there is none. A drop hands the picture to
 * the framework.
 */
#include "loudspeaker/LOUDSPEAKERPROPERTIES.h"

#include "CommonRow.h"
#include "KeloBitmap.h"
#include "MessageParams.h"

#include <QDropEvent>
#include <QMenu>
#include <QPainter>

#include <chrono>

namespace {

const QColor kFace(170, 213, 255);
const char* const kTargetParameter = "Speaker";

}  // namespace

const CONTROLKEYWORD LOUDSPEAKERPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::Bitmap,
    CommonRow::Click,
    CommonRow::Connection,
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    {"speakerfile", &KeywordRow<LOUDSPEAKERPROPERTIES, &LOUDSPEAKERPROPERTIES::SpeakerFileRow>, KW_SAVED},
    CommonRow::End,
};

const CUserControl::Keywords LOUDSPEAKERPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear,
                                                             "Loudspeaker Keyword not found: %s\n"};

// Registers "Speaker" as the target parameter, which the set-request in Apply addresses.
LOUDSPEAKERPROPERTIES::LOUDSPEAKERPROPERTIES() : CUserControl(KEYWORDS) { AddTargetName(kTargetParameter); }

BOOL LOUDSPEAKERPROPERTIES::SpeakerFileRow(REQUESTITEM* request, LOUDSPEAKERPROPERTIES* control)
{
    return TextRow(request, control->m_speakerFile);
}

long LOUDSPEAKERPROPERTIES::OnTimer(UINT, long)
{
    // The steady clock's milliseconds are cut to 32 bits, so the stored tick wraps about every
    // 49.7 days.
    m_lastTick = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
    return 0;
}

LRESULT LOUDSPEAKERPROPERTIES::WindowMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_APP_EXTENDMENU && lParam) {
        HMENU menu = a_MenuToExtend(lParam);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Apply"))->setData(ID_APPLY);
    } else if (message == WM_APP_RUNMENU && lParam != 0) {
        Apply();
    }
    return 0;
}

void LOUDSPEAKERPROPERTIES::Apply()
{
    std::string text = m_speakerFile + ",1";
    // A text of REQUEST_TEXT_SIZE characters or more is traced and not sent, so no shortened file
    // name reaches a speaker.
    if (text.size() >= REQUEST_TEXT_SIZE) {
        TRACE("%s: speaker file of %zu characters not sent\n", GetName(), m_speakerFile.size());
        return;
    }
    long delivered = 0;
    a_SendRequest(this, Requests(), REQ_SET, TYPE_TEXT, text.data(), &delivered);
}

void LOUDSPEAKERPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    if (const KeloBitmap* bitmap = Bitmap()) {
        const RECT whole{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
        bitmap->Draw(dc, whole, whole);
    } else {
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing);
        // The rectangle reaches one pixel past each edge of the client area, so the antialiased
        // fill covers it fully.
        dc.fillRect(QRectF(-1, -1, client.width() + 1, client.height() + 1), kFace);
        dc.restore();
    }
}

// The framework makes the dropped picture the control's bitmap.
void LOUDSPEAKERPROPERTIES::Drop(const QDropEvent* drop) { a_DropBitmap(this, drop->mimeData()); }
