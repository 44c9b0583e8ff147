/*
 * Supplies the palette's bar sizes and outlook layout, builds the frame and the bar on the page,
 * and fills the bar from the palette file's section.
 */
#include "CVexoPalette.h"

#include "COutlookBar.h"
#include "basalt.h"

ObjectBarSizes CVexoPalette::BarSizes()
{
    ObjectBarSizes sizes;
    sizes.floating = QSize(200, 450);
    sizes.minimumDockedHorizontally = QSize(33, 32);
    sizes.minimumDockedVertically = QSize(200, 350);
    sizes.minimumFloating = QSize(200, 350);
    return sizes;
}

OutlookBarSettings CVexoPalette::OutlookSettings()
{
    OutlookBarSettings settings;
    settings.metrics.tabHeight = 23;
    settings.metrics.firstTabBottom = 24;
    settings.metrics.groupMargin = 8;
    settings.metrics.headerHeight = 20;
    settings.metrics.itemHeight = 20;
    settings.metrics.groupGap = 8;
    settings.refreshPeriodMs = 3000;
    return settings;
}

CVexoPalette::CVexoPalette(QWidget* page) : m_frame(new QWidget(page))
{
    m_frame->setWindowTitle(QStringLiteral("X"));
    m_frame->setGeometry(FRAME_RECT);
    m_bar = new CObjectBar(QStringLiteral("Cards"), BAR_ID, m_frame, CObjectBar::Placement::Fixed, BarSizes(),
                           OutlookSettings());
    m_bar->setGeometry(0, 0, FRAME_RECT.width(), FRAME_RECT.height());
    // Runs only after m_bar is assigned, because GetOutlookBar reads it; the file name goes
    // through a_MapPath before the section is loaded.
    GetOutlookBar()->LoadMenuSection(a_MapPath(PALETTE_FILE), ROOT, SECTION);
    m_bar->show();
    m_frame->show();
}

CVexoPalette::~CVexoPalette()
{
    delete m_frame.data();  // null when the page has gone first
}

COutlookBar* CVexoPalette::GetOutlookBar() const
{
    // The guarded pointer turns null when the bar goes with the page's frame, so this answers null
    // instead of reaching a deleted bar.
    return m_bar ? m_bar->GetOutlookBar() : nullptr;
}
