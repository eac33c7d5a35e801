/*
 * Three kinds of document window built on MdiChild: a read-only view of one letter, a list of one
 * folder's letters, and a sign-on form. The base class runs createControls() on WM_CREATE and
 * layout() on sizing, then routes clicks, notifications and a plain Enter to the overrides. The
 * list and the form carry nothing out themselves: they call the function given to their
 * constructor, with the current letter or the screen name. The texts and letters shown are the
 * window's own copies.
 */
#include "MailWindows.h"

#include "Controls.h"
#include "Text.h"

namespace waol {

ReadWindow::ReadWindow(const Letter& letter)
    : MdiChild(letter.subject.empty() ? L"(no subject)" : letter.subject, 600, 380)
    , m_text(letter.text)
{
}

void ReadWindow::createControls()
{
    m_view = addControl(L"Edit", L"",
        WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL
            | ES_AUTOHSCROLL,
        L"letterText", WS_EX_CLIENTEDGE);
    // Replaces the font addControl() has already set, so it has to come after that call.
    SendMessageW(m_view, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont()), FALSE);
    // Zero means the control's largest limit here, not an empty text.
    SendMessageW(m_view, EM_SETLIMITTEXT, 0, 0);
    // The edit control breaks lines at CR LF only; the text copied stays as it is.
    SetWindowTextW(m_view, crlf(m_text).c_str());
}

void ReadWindow::layout(int width, int height) { place(m_view, 9, 9, width - 18, height - 18); }

// Only marks the text on screen: Ctrl+C copies documentText(), whatever is selected.
void ReadWindow::selectWholeText() { SendMessageW(m_view, EM_SETSEL, 0, -1); }

LetterListWindow::LetterListWindow(Folder folder, OpenLetter openLetter)
    : MdiChild(folder == Folder::Mailbox ? L"New Mail" : L"Mail You've Sent", 480, 260)
    , m_folder(folder)
    , m_openLetter(std::move(openLetter))
{
}

void LetterListWindow::createControls()
{
    // LVS_SHOWSELALWAYS keeps the chosen row marked while the focus is on the button.
    m_list = addControl(WC_LISTVIEWW, L"",
        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, nullptr, WS_EX_CLIENTEDGE);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t* headers[] = { L"Date", L"From", L"Subject" };
    const int widths[] = { 170, 100, 190 };
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(headers[c]);
        column.cx = widths[c];
        SendMessageW(m_list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    // Added after the list, so Tab goes from the list to the button.
    m_read = addControl(L"Button", L"&Read", WS_TABSTOP | BS_PUSHBUTTON);

    // Read once, as the window is created. Row n shows m_letters[n], which openCurrent() relies
    // on, so neither may be reordered alone.
    m_letters = m_folder == Folder::Mailbox ? service().mailbox() : service().outbox();
    for (int row = 0; row < int(m_letters.size()); ++row) {
        const Letter& l = m_letters[size_t(row)];
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(l.date.c_str());
        // Inserting fills column 0 only; the sender and the subject follow as subitems 1 and 2.
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        const std::wstring* rest[] = { &l.from, &l.subject };
        for (int c = 1; c < 3; ++c) {
            item.iSubItem = c;
            item.pszText = const_cast<wchar_t*>(rest[c - 1]->c_str());
            SendMessageW(m_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
    }
    // Gives the first letter the list's focus mark, so that Enter opens it without an arrow key
    // first.
    if (!m_letters.empty()) {
        LVITEMW current = {};
        current.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        current.state = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&current));
    }
}

void LetterListWindow::layout(int width, int height)
{
    const int margin = 9, buttonHeight = 25;
    // Three margins: above the list, between list and button, below the button. At a height of 260
    // the list gets 260 - 27 - 25 = 208 and ends at 217; the button starts at 226.
    place(m_list, margin, margin, width - 2 * margin, height - 3 * margin - buttonHeight);
    place(m_read, width - margin - 75, height - margin - buttonHeight, 75, buttonHeight);
}

void LetterListWindow::command(HWND control, WORD code)
{
    if (control == m_read && code == BN_CLICKED)
        openCurrent();
}

LRESULT LetterListWindow::notify(const NMHDR& header)
{
    if (header.hwndFrom == m_list && header.code == NM_DBLCLK)
        openCurrent();
    return 0;
}

bool LetterListWindow::enterPressed()
{
    // With the focus on the button, Enter is left unused and goes on through the message loop.
    if (GetFocus() != m_list)
        return false;
    openCurrent();
    return true;
}

void LetterListWindow::openCurrent()
{
    // Goes by the focused row, not the selected one; the answer is -1 when there is none, as in an
    // empty list.
    const int row = int(SendMessageW(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (row >= 0 && row < int(m_letters.size()))
        m_openLetter(m_letters[size_t(row)]);
}

SignOnWindow::SignOnWindow(SignOnRequested signOnRequested)
    : MdiChild(L"Sign On", 360, 160)
    , m_signOnRequested(std::move(signOnRequested))
{
}

void SignOnWindow::createControls()
{
    m_nameLabel = addControl(L"Static", L"Screen &Name:", SS_LEFT);
    m_screenName
        = addControl(L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, L"screenName");
    SendMessageW(m_screenName, CB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(service().settings().screenName.c_str()));
    // Puts the name into the edit part; as the focus starts in the password field, Enter can sign
    // on with it at once.
    SendMessageW(m_screenName, CB_SETCURSEL, 0, 0);
    m_passwordLabel = addControl(L"Static", L"&Password:", SS_LEFT);
    m_password = addControl(
        L"Edit", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, L"password", WS_EX_CLIENTEDGE);
    m_signOn = addControl(L"Button", L"&Sign On", WS_TABSTOP | BS_PUSHBUTTON);
}

void SignOnWindow::layout(int width, int height)
{
    const int margin = 9, labelWidth = 90, row = 23, gap = 8;
    const int fieldX = margin + labelWidth;
    place(m_nameLabel, margin, margin + 4, labelWidth, row - 4);
    // For a drop-down combo box the height includes the opened list, hence 200 and not the row
    // height.
    place(m_screenName, fieldX, margin, width - fieldX - margin, 200);
    place(m_passwordLabel, margin, margin + row + gap + 4, labelWidth, row - 4);
    place(m_password, fieldX, margin + row + gap, width - fieldX - margin, row);
    place(m_signOn, width - margin - 80, height - margin - 25, 80, 25);
}

void SignOnWindow::command(HWND control, WORD code)
{
    if (control == m_signOn && code == BN_CLICKED)
        m_signOnRequested(windowText(m_screenName));
}

bool SignOnWindow::enterPressed()
{
    // Unlike in the letter list, Enter counts from whichever control has the focus.
    m_signOnRequested(windowText(m_screenName));
    return true;
}

} // namespace waol
