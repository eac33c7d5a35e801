#include "ComposeWindow.h"

#include "Controls.h"
#include "EventLog.h"
#include "Paths.h"
#include "Service.h"

#include <commdlg.h>

namespace waol {

namespace {

    const wchar_t AppTitle[] = L"America Online";

    void warn(HWND owner, const wchar_t* text)
    {
        // The box is owned by the top-level window, not the MDI child, so that the whole
        // application is blocked while it is up.
        MessageBoxW(GetAncestor(owner, GA_ROOT), text, AppTitle, MB_OK | MB_ICONWARNING);
    }

} // namespace

ComposeWindow::ComposeWindow()
    : MdiChild(L"Compose Mail", 520, 380)
{
}

void ComposeWindow::createControls()
{
    const DWORD field = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    m_labels[0] = addControl(L"Static", L"To:", SS_LEFT);
    m_to = addControl(L"Edit", L"", field, L"To", WS_EX_CLIENTEDGE);
    m_labels[1] = addControl(L"Static", L"CC:", SS_LEFT);
    m_cc = addControl(L"Edit", L"", field, L"CC", WS_EX_CLIENTEDGE);
    m_labels[2] = addControl(L"Static", L"Subject:", SS_LEFT);
    m_subject = addControl(L"Edit", L"", field, L"Subject", WS_EX_CLIENTEDGE);
    // Lines are not wrapped: Wine's edit control takes three times as long to
    // take a long letter in when it wraps it (about 3.5 s for 400 KB, 1.2 s unwrapped).
    m_text = addControl(L"Edit", L"",
        WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL
            | ES_WANTRETURN,
        L"Text", WS_EX_CLIENTEDGE);
    if (service().settings().version2) {
        m_addressBook = addControl(L"Button", L"Address &Book", button, L"AddressBook");
    }
    // Whether the box exists is settled when the controls are made: signing on or off later does
    // not add or remove it. Its handle stays null without it, which layout checks, as it does for
    // the address book button.
    if (service().signedOn()) {
        m_receipt = addControl(
            L"Button", L"Return &Receipt", WS_TABSTOP | BS_AUTOCHECKBOX, L"ReturnReceipt");
    }
    m_attachment = addControl(L"Static", L"", SS_RIGHT | SS_ENDELLIPSIS);
    m_attach = addControl(L"Button", L"&Attach File", button, L"Attach");
    m_send = addControl(L"Button", L"&Send", button, L"Send");
    // Letters of any size: the edit controls' own limit is 32767 characters.
    for (HWND edit : { m_to, m_cc, m_subject, m_text })
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
}

void ComposeWindow::layout(int width, int height)
{
    const int margin = 9, labelWidth = 56, row = 23, gap = 6, buttonHeight = 25;
    const int fieldX = margin + labelWidth;
    const HWND fields[] = { m_to, m_cc, m_subject };
    for (int i = 0; i < 3; ++i) {
        const int y = margin + i * (row + gap);
        place(m_labels[i], margin, y + 4, labelWidth, row - 4);
        place(fields[i], fieldX, y, width - fieldX - margin, row);
    }
    const int textTop = margin + 3 * (row + gap);
    const int buttonsTop = height - margin - buttonHeight;
    place(m_text, margin, textTop, width - 2 * margin, buttonsTop - gap - textTop);
    int left = margin;
    if (m_addressBook) {
        place(m_addressBook, left, buttonsTop, 100, buttonHeight);
        left += 100 + gap;
    }
    if (m_receipt) {
        place(m_receipt, left, buttonsTop, 110, buttonHeight);
        left += 110 + gap;
    }
    int right = width - margin;
    place(m_send, right - 75, buttonsTop, 75, buttonHeight);
    right -= 75 + gap;
    place(m_attach, right - 90, buttonsTop, 90, buttonHeight);
    right -= 90 + gap;
    place(m_attachment, left, buttonsTop + 5, right - left, buttonHeight - 5);
    // A move keeps the label's old picture and paints only the part it gained; its
    // text is right-aligned, so it moves with the right edge, and the old copy would
    // stay beside the new one. The whole label is painted again.
    InvalidateRect(m_attachment, nullptr, TRUE);
}

void ComposeWindow::command(HWND control, WORD code)
{
    // Edit controls send their notifications here too; only clicks go on.
    if (code != BN_CLICKED)
        return;
    if (control == m_attach)
        attach_Click();
    else if (control == m_send)
        send_Click();
    else if (control == m_addressBook)
        logEvent(L"address-book");
}

// Any character counts, even a blank, and so does an attachment alone. Frame::closeAll relies on
// this to decide which windows must stay.
bool ComposeWindow::holdsLetter() const
{
    for (HWND field : { m_to, m_cc, m_subject, m_text }) {
        if (GetWindowTextLengthW(field) > 0)
            return true;
    }
    return !m_attachedFile.empty();
}

bool ComposeWindow::pasteIntoFocusedField(const std::wstring& text)
{
    HWND f = GetFocus();
    if (f != m_to && f != m_cc && f != m_subject && f != m_text)
        return false;
    // Replaces the selection, or inserts at the caret when nothing is selected; TRUE lets the user
    // undo it.
    SendMessageW(f, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    logEvent(L"paste " + controlName(f), text);
    return true;
}

void ComposeWindow::showAttachment()
{
    // The last separator of either kind ends the folder: /home/me/notes.txt shows as notes.txt.
    // Without a separator npos + 1 wraps to 0 and the whole name is kept.
    std::wstring name = m_attachedFile.substr(m_attachedFile.find_last_of(L"/\\") + 1);
    SetWindowTextW(m_attachment, m_attachedFile.empty() ? L"" : (L"Attached: " + name).c_str());
    SetWindowTextW(m_attach, m_attachedFile.empty() ? L"&Attach File" : L"&Detach File");
}

// One button does both: with a file attached a click takes it off, otherwise it asks for one.
// m_attachedFile decides which, so showAttachment has to follow each change of it.
void ComposeWindow::attach_Click()
{
    if (!m_attachedFile.empty()) {
        logEvent(L"detach", m_attachedFile);
        m_attachedFile.clear();
        showAttachment();
        return;
    }
    // The dialog writes the chosen path into this string's own storage. It starts with a null,
    // which tells the dialog that there is no name to begin with.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog = { sizeof dialog };
    dialog.hwndOwner = GetAncestor(hwnd(), GA_ROOT);
    dialog.lpstrFilter = L"All Files (*.*)\0*.*\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrTitle = L"Attach File";
    dialog.Flags
        = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    logEvent(L"open", L"Attach File");
    // The system's own file dialog: its file name field has the focus, Enter accepts.
    // Not the classic one (no OFN_EXPLORER, a hook): under Wine it opens faster,
    // but on Enter it lists the folder of the path typed before it closes, and
    // in a folder of fifty files that took longer than the opening saved.
    const bool chosen = GetOpenFileNameW(&dialog);
    if (!chosen) {
        logEvent(L"attach-cancelled");
        return;
    }
    // Cuts the buffer down to the path before its first null.
    file.resize(wcslen(file.c_str()));
    m_attachedFile = unixPathOf(file);
    showAttachment();
    logEvent(L"attach", m_attachedFile);
}

void ComposeWindow::send_Click()
{
    const std::wstring to = windowText(m_to);
    // Blanks and line ends alone count as no address; otherwise the field goes out as typed,
    // without trimming.
    if (to.find_first_not_of(L" \t\r\n") == std::wstring::npos) {
        warn(hwnd(), L"Please enter an address in the To field.");
        return;
    }
    OutgoingLetter letter { to, windowText(m_cc), windowText(m_subject), windowText(m_text),
        m_attachedFile };
    const std::wstring path = service().send(letter);
    // An empty path is how the service reports failure. The window stays open, so the letter is
    // not lost.
    if (path.empty()) {
        warn(hwnd(), L"Your mail could not be sent: the outbox cannot be written.");
        return;
    }
    logEvent(L"sent", unixPathOf(path));
    // The window and this object end here.
    close();
}

} // namespace waol
