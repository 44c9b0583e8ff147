/*
 * Shows the About dialog: a picture, the program name, version and build revision, and an OK
 * button. Double-clicking the picture opens a popup listing the program file and each module that
 * answers a version. The popup is built on first use and shown again afterwards.
 */
#include "CAboutDlg.h"

#include "MessageParams.h"
#include "ProgramVersion.h"
#include "basalt.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#ifndef KELONET_REVISION
// Used when the build supplies no revision; it appears in the dialog and in the listing.
#define KELONET_REVISION "0"
#endif

namespace {

QLabel* AddLabel(QVBoxLayout* layout, int id, const QString& text, bool bold)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::number(id));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    layout->addWidget(label);
    return label;
}

QPixmap AboutPicture()
{
    QPixmap picture(64, 64);
    picture.fill(QColor(0x1f, 0x3f, 0x8f));
    QPainter p(&picture);
    p.setPen(Qt::white);
    p.setFont(QFont("Sans", 28, QFont::Bold));
    p.drawText(picture.rect(), Qt::AlignCenter, "K");
    return picture;
}

std::string ProgramFileName()
{
    std::error_code ec;
    // Linux's link to the running executable; on failure a fixed name is shown.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("Kelonet") : exe.filename().string();
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Kelo-Net");
    setObjectName("100");
    auto* layout = new QVBoxLayout(this);
    m_picture = AddLabel(layout, 1056, QString(), false);
    m_picture->setPixmap(AboutPicture());
    AddLabel(layout, 1107, "Kelo-Net", true);
    AddLabel(layout, 1108, a_AnsiToQString(GetProgramVersion()), true);
    AddLabel(layout, 1024, QString("(Build %1)").arg(KELONET_REVISION), false);
    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

std::string CAboutDlg::BuildModuleListing()
{
    char line[1024];
    // __DATE__ and __TIME__ give when this file was compiled. Lines are tab-separated and end in
    // CRLF, and snprintf truncates a line beyond 1023 characters.
    snprintf(line, sizeof line, "%s\t%s %s\tRevision: %s\r\n", ProgramFileName().c_str(), __DATE__, __TIME__,
             KELONET_REVISION);
    std::string text = line;
    // Modules are asked from index 0 until a_GetModule answers null, and one whose MODULE_VERSION
    // reply is null is left out.
    for (int i = 0; CModule* module = a_GetModule(i); ++i) {
        FNCALLBACK callback = a_GetModuleCallback(module);
        const auto* version = a_PointerOf<const char>(a_CallModule(callback, MODULE_VERSION, nullptr, nullptr));
        if (!version)
            continue;
        const std::string file = std::filesystem::path(a_GetModulePath(module)).filename().string();
        snprintf(line, sizeof line, "%s\t%s\r\n", file.c_str(), version);
        text += line;
    }
    return text;
}

void CAboutDlg::ShowModuleListing(QPoint at)
{
    // Built once: later calls show the same text at the first position, so `at` only counts the
    // first time.
    if (!m_listing) {
        m_listing = new QPlainTextEdit(this);
        m_listing->setWindowFlags(Qt::Popup);
        m_listing->setObjectName("Module Listing");
        m_listing->setReadOnly(true);
        m_listing->setLineWrapMode(QPlainTextEdit::NoWrap);
        const QFontMetrics metrics(m_listing->font());
        // Tab stops 25 'x' widths apart line up the columns. The '\r' is removed because the width
        // loop below splits rows on '\n' only.
        m_listing->setTabStopDistance(metrics.horizontalAdvance('x') * 25);
        const QString text = a_AnsiToQString(BuildModuleListing()).remove('\r');
        m_listing->setPlainText(text);
        int widest = 0;
        for (const QString& row : text.split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(row, int(m_listing->tabStopDistance())));
        // The width is the widest row with tabs expanded, plus 40 pixels of margin; the height is
        // fixed at 500.
        m_listing->resize(widest + 40, 500);
        m_listing->move(at);
    }
    m_listing->show();
    m_listing->setFocus();
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The label's geometry is in the dialog's coordinates, as the event position is, while the
    // popup is placed at the global position.
    if (event->button() == Qt::LeftButton && m_picture->geometry().contains(event->position().toPoint()))
        ShowModuleListing(event->globalPosition().toPoint());
    QDialog::mouseDoubleClickEvent(event);
}
