#include "CVexoDlg.h"

HWND CVexoDlg::Open(HOSTINFO*, const std::string&, const std::array<int, 3>&) { return nullptr; }

CVexoDlg::CVexoDlg(HOSTINFO*, const std::string&) : CObjectWindow(this) {}

CVexoDlg::~CVexoDlg() = default;

void CVexoDlg::OnInitDialog() {}

void CVexoDlg::BuildPanel(int, int, int) {}

LRESULT CVexoDlg::WindowProc(UINT, WPARAM, LPARAM) { return 0; }

HWND CVexoDlg::GetSlotWindow(int slot) const { return slot >= 1 && slot <= 3 ? m_slots[slot - 1] : nullptr; }

void CVexoDlg::paintEvent(QPaintEvent* event) { QDialog::paintEvent(event); }

void CVexoDlg::done(int result) { QDialog::done(result); }
