#pragma once

#include "Service.h"

#include <windows.h>

#include <memory>
#include <string>

namespace waol {

class MdiChild;

// The client's main window: the only window of class "AOL Frame", caption
// "America Online", with a multiple-document area for every other window.
class Frame {
public:
    bool create(HINSTANCE instance, int show);

    HWND hwnd() const { return m_hwnd; }
    HWND documentArea() const { return m_mdiClient; }
    // The active window of the document area, if it is one of the stand-in's.
    MdiChild* activeDocument() const;
    // Ctrl+M, Ctrl+R and the document area's own keys; true when the message was used.
    bool translateAccelerator(MSG& msg) const;

    void composeMail();
    void readNewMail();
    void showSentMail();
    void openSignOn();
    void signOn(const std::wstring& screenName);
    void signOff();
    void closeAll();
    void bringForward();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    HMENU createMenus();
    void addWindow(std::unique_ptr<MdiChild> child);
    void openLetterList(bool mailbox);
    void layout();
    void updateStatus();
    void showStatusMessage(const std::wstring& text, UINT milliseconds);
    void exitRequested();
    void systemCommand(WPARAM command);

    HWND m_hwnd = nullptr;
    HWND m_mdiClient = nullptr;
    HWND m_status = nullptr;
    HMENU m_windowMenu = nullptr;
    HACCEL m_accelerators = nullptr;
    std::wstring m_pendingScreenName;
    // Set while the system menu is up, so that only its Restore is logged as one.
    bool m_systemMenuUp = false;
};

Frame& frame();

// The message a second start sends to the running client.
UINT secondStartMessage();

} // namespace waol
