#pragma once

#include "MdiChild.h"
#include "Service.h"

#include <functional>

namespace waol {

// One letter in the client's form, read-only; "(^A)(^C)" copies its whole text.
class ReadWindow : public MdiChild {
public:
    explicit ReadWindow(const Letter& letter);
    const std::wstring& documentText() const { return m_text; }
    void selectWholeText();

private:
    void createControls() override;
    void layout(int width, int height) override;

    std::wstring m_text;
    HWND m_view = nullptr;
};

// The letters of one folder of the service: waiting mail, or the mail sent.
// Enter, a double click or "Read" opens the current one.
class LetterListWindow : public MdiChild {
public:
    enum class Folder { Mailbox, Outbox };
    using OpenLetter = std::function<void(const Letter&)>;
    LetterListWindow(Folder folder, OpenLetter openLetter);

private:
    void createControls() override;
    void layout(int width, int height) override;
    void command(HWND control, WORD code) override;
    LRESULT notify(const NMHDR& header) override;
    bool enterPressed() override;
    void openCurrent();

    Folder m_folder;
    OpenLetter m_openLetter;
    std::vector<Letter> m_letters;
    HWND m_list = nullptr;
    HWND m_read = nullptr;
};

// The sign-on screen: Enter signs on with the screen name shown.
class SignOnWindow : public MdiChild {
public:
    using SignOnRequested = std::function<void(const std::wstring& screenName)>;
    explicit SignOnWindow(SignOnRequested signOnRequested);

private:
    void createControls() override;
    void layout(int width, int height) override;
    HWND firstFocus() const override { return m_password; }
    void command(HWND control, WORD code) override;
    bool enterPressed() override;

    SignOnRequested m_signOnRequested;
    HWND m_nameLabel = nullptr;
    HWND m_screenName = nullptr;
    HWND m_passwordLabel = nullptr;
    HWND m_password = nullptr;
    HWND m_signOn = nullptr;
};

} // namespace waol
