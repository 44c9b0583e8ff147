#pragma once
// The pictures of the configuration window, drawn once per window: the front pictures of the
// two unit kinds (94 x 189), a unit's LED (8 x 8) and key (15 x 15), the wall plate with its
// three slots (399 x 278), the page's online and offline lamps (52 x 15) and the diagnostics
// page's error lamps (20 x 20) for bits set, bits clear and a panel offline.

#include <QImage>

class CVexoConfigPictures {
public:
    CVexoConfigPictures();

    const QImage& Front(int unitType) const { return unitType == 1 ? m_front4 : m_front6; }
    const QImage& Led() const { return m_led; }
    const QImage& Key() const { return m_key; }
    const QImage& Wall() const { return m_wall; }
    const QImage& PageLamp(bool online) const { return online ? m_online : m_offline; }
    // The picture of a diagnostics lamp id (CVexoDiagnosticsPresenter): red for bits set, green for
    // bits clear, grey for the offline lamp and any other id.
    const QImage& ErrorLamp(int id) const;

private:
    QImage m_front4, m_front6, m_led, m_key, m_wall, m_online, m_offline, m_set, m_clear, m_unknown;
};
