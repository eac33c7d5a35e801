#pragma once

#include "MdiChild.h"

namespace waol {

// The mail composition window. Tab moves through To, CC, Subject and the letter
// text, then, for a version 2.x client, the address book button, then, while
// signed on, the return receipt box, then the attach button and the send button.
class ComposeWindow : public MdiChild {
public:
    ComposeWindow();

    // Puts the text into the focused field exactly as it is, line ends included;
    // false when the focus is not in one of its fields.
    bool pasteIntoFocusedField(const std::wstring& text);
    // Whether anything has been written or attached in it.
    bool holdsLetter() const;

private:
    void createControls() override;
    void layout(int width, int height) override;
    void command(HWND control, WORD code) override;

    void attach_Click();
    void send_Click();
    void showAttachment();

    HWND m_to = nullptr;
    HWND m_cc = nullptr;
    HWND m_subject = nullptr;
    HWND m_text = nullptr;
    HWND m_addressBook = nullptr;
    HWND m_receipt = nullptr;
    HWND m_attach = nullptr;
    HWND m_send = nullptr;
    HWND m_attachment = nullptr;
    HWND m_labels[3] = {};
    // As the event log and the outbox name it: the Unix path under Wine.
    std::wstring m_attachedFile;
};

} // namespace waol
