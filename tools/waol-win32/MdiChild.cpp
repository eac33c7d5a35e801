#include "MdiChild.h"

#include "Controls.h"

namespace waol {

namespace {

    const wchar_t ChildClass[] = L"WaolDocument";

    // Handed to the window as it is created: from then on the window owns the object.
    struct Adoption {
        MdiChild* child;
        bool adopted = false;
    };

} // namespace

MdiChild::MdiChild(std::wstring title, int width, int height)
    : m_title(std::move(title))
    , m_width(width)
    , m_height(height)
{
}

void MdiChild::registerClass()
{
    registerWindowClass(ChildClass, &MdiChild::windowProc, COLOR_BTNFACE);
}

MdiChild* MdiChild::containing(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        wchar_t name[32];
        if (GetClassNameW(w, name, 32) && lstrcmpW(name, ChildClass) == 0)
            return reinterpret_cast<MdiChild*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

HWND MdiChild::open(std::unique_ptr<MdiChild> child, HWND mdiClient)
{
    // The size asked for is the inside of the window; the frame and title come on top.
    RECT outer = { 0, 0, child->m_width, child->m_height };
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_MDICHILD);
    MDICREATESTRUCTW create = {};
    create.szClass = ChildClass;
    create.szTitle = child->m_title.c_str();
    create.hOwner = GetModuleHandleW(nullptr);
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = outer.right - outer.left;
    create.cy = outer.bottom - outer.top;
    create.style = WS_CLIPCHILDREN;
    Adoption adoption { child.get() };
    create.lParam = reinterpret_cast<LPARAM>(&adoption);
    HWND hwnd = reinterpret_cast<HWND>(
        SendMessageW(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    MdiChild* self = child.release();
    if (!hwnd) {
        if (!adoption.adopted)
            delete self;
        return nullptr;
    }
    self->showControls();
    self->focus(self->firstFocus());
    return hwnd;
}

bool MdiChild::contains(HWND window) const
{
    return window && (window == m_hwnd || IsChild(m_hwnd, window));
}

std::wstring MdiChild::controlName(HWND control) const
{
    // The focus of a combo box is the edit field inside it, which has no name of its own.
    for (HWND w = control; w && w != m_hwnd; w = GetParent(w)) {
        for (const auto& [named, name] : m_names) {
            if (named == w)
                return name;
        }
    }
    return {};
}

HWND MdiChild::addControl(const wchar_t* windowClass, const wchar_t* text, DWORD style,
    const wchar_t* name, DWORD exStyle)
{
    // Hidden until the window is up: see showControls().
    HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | style, 0, 0, 10, 10,
        m_hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont()), FALSE);
    m_controls.push_back(control);
    if (style & WS_TABSTOP)
        m_tabOrder.push_back(control);
    if (name)
        m_names.emplace_back(control, name);
    return control;
}

void MdiChild::showControls()
{
    // Controls that are visible while the document area shows and then activates
    // the new window are erased and framed there and then, once for each, and
    // under Wine every such pass costs round trips to its server and to X for
    // every control. Shown without a redraw, they are all painted once, when the
    // window's paint messages come.
    for (HWND control : m_controls) {
        SetWindowPos(control, nullptr, 0, 0, 0, 0,
            SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE
                | SWP_NOREDRAW);
    }
    RedrawWindow(
        m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void MdiChild::focus(HWND control)
{
    m_lastFocus = control;
    SetFocus(control);
}

void MdiChild::place(HWND control, int x, int y, int width, int height)
{
    MoveWindow(control, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height, TRUE);
}

void MdiChild::rememberFocus()
{
    HWND f = GetFocus();
    if (f && f != m_hwnd && IsChild(m_hwnd, f))
        m_lastFocus = f;
}

void MdiChild::close() { SendMessageW(GetParent(m_hwnd), WM_MDIDESTROY, WPARAM(m_hwnd), 0); }

bool MdiChild::handleKey(const MSG& msg, const Modifiers& held)
{
    if (msg.message != WM_KEYDOWN || held.ctrl || held.alt)
        return false;
    if (msg.wParam == VK_TAB) {
        moveFocus(held.shift);
        return true;
    }
    if (msg.wParam == VK_RETURN && !held.shift)
        return enterPressed();
    return false;
}

void MdiChild::moveFocus(bool back)
{
    const int n = int(m_tabOrder.size());
    if (n == 0)
        return;
    HWND f = GetFocus();
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (m_tabOrder[i] == f || IsChild(m_tabOrder[i], f))
            at = i;
    }
    for (int step = 1; step <= n; ++step) {
        const int i
            = at < 0 ? (back ? n - step : step - 1) : ((at + (back ? -step : step)) % n + n) % n;
        HWND next = m_tabOrder[size_t(i)];
        if (!IsWindowVisible(next) || !IsWindowEnabled(next))
            continue;
        focus(next);
        // As in a dialog, and as Qt's line edits do, a one-line field reached by
        // Tab has its whole text selected.
        wchar_t cls[16];
        if (GetClassNameW(next, cls, 16) && lstrcmpiW(cls, L"Edit") == 0
            && !(GetWindowLongPtrW(next, GWL_STYLE) & ES_MULTILINE))
            SendMessageW(next, EM_SETSEL, 0, -1);
        return;
    }
}

LRESULT CALLBACK MdiChild::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* mdi = static_cast<MDICREATESTRUCTW*>(create->lpCreateParams);
        auto* adoption = reinterpret_cast<Adoption*>(mdi->lParam);
        adoption->adopted = true;
        MdiChild* self = adoption->child;
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MdiChild*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefMDIChildProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;
        return DefMDIChildProcW(hwnd, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT MdiChild::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        createControls();
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layout(LOWORD(lParam), HIWORD(lParam));
        break; // the document area needs to see it too
    case WM_COMMAND:
        if (lParam) {
            command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY:
        return notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SETFOCUS: {
        // Activates the window in the document area; then the focus goes on to
        // the control that had it last.
        LRESULT r = DefMDIChildProcW(m_hwnd, message, wParam, lParam);
        HWND target = m_lastFocus && IsWindow(m_lastFocus) ? m_lastFocus : firstFocus();
        if (target != m_hwnd)
            SetFocus(target);
        return r;
    }
    case WM_MDIACTIVATE:
        if (reinterpret_cast<HWND>(wParam) == m_hwnd)
            rememberFocus();
        break;
    default:
        break;
    }
    return DefMDIChildProcW(m_hwnd, message, wParam, lParam);
}

} // namespace waol
