#pragma once
// The small owner-painted static of the front-unit views: an optional fill, an optional one-pixel
// frame and an optional centred text, each colour 0xFF00FF meaning "none". The views set only the
// frame. The mouse goes through it to the view below, which finds the row.

#include <QWidget>

#include <cstdint>
#include <string>

class CVexoCtrlStatic : public QWidget {
public:
    static constexpr uint32_t NONE = 0xFF00FF;

    explicit CVexoCtrlStatic(QWidget* parent, int id);

    void SetFrameColour(uint32_t colour);
    uint32_t FrameColour() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_frame = NONE;
    uint32_t m_fill = NONE;
    uint32_t m_textColour = NONE;
    std::string m_text = "null";
    std::string m_font = "Small Fonts,7";
};
