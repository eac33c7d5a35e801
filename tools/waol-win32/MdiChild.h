#pragma once

#include "KeyNames.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace waol {

// A window of the client's document area (an MDI child) with controls of its
// own. The object belongs to its window and ends with it. The stand-in moves the
// focus through a window's controls itself, in the order they were added, as a
// dialog would: Tab forward, Shift+Tab back.
class MdiChild {
public:
    virtual ~MdiChild() = default;

    static void registerClass();
    // The document window `window` is, or is inside; nullptr when there is none.
    static MdiChild* containing(HWND window);
    // Creates the window in the document area and gives it the focus the window wants.
    static HWND open(std::unique_ptr<MdiChild> child, HWND mdiClient);

    HWND hwnd() const { return m_hwnd; }
    const std::wstring& title() const { return m_title; }
    bool contains(HWND window) const;
    // The name the event log gives one of its controls, as the Qt stand-in names it.
    std::wstring controlName(HWND control) const;

    // The keys the window gives a meaning of its own (Tab, Shift+Tab, and Enter
    // where the window says so); true when the key was used.
    bool handleKey(const MSG& msg, const Modifiers& held);
    // Keeps the focused control, so that the focus comes back to it.
    void rememberFocus();
    void close();

protected:
    MdiChild(std::wstring title, int width, int height);

    // A control of the window; one with WS_TABSTOP joins the Tab order.
    HWND addControl(const wchar_t* windowClass, const wchar_t* text, DWORD style,
        const wchar_t* name = nullptr, DWORD exStyle = 0);
    void focus(HWND control);
    void place(HWND control, int x, int y, int width, int height);

    virtual void createControls() = 0;
    virtual void layout(int width, int height) = 0;
    virtual HWND firstFocus() const { return m_tabOrder.empty() ? m_hwnd : m_tabOrder.front(); }
    virtual void command(HWND /*control*/, WORD /*code*/) { }
    virtual LRESULT notify(const NMHDR& /*header*/) { return 0; }
    virtual bool enterPressed() { return false; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void moveFocus(bool back);
    void showControls();

    HWND m_hwnd = nullptr;
    std::wstring m_title;
    int m_width;
    int m_height;
    std::vector<HWND> m_controls;
    std::vector<HWND> m_tabOrder;
    std::vector<std::pair<HWND, std::wstring>> m_names;
    HWND m_lastFocus = nullptr;
};

} // namespace waol
