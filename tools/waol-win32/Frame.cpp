/*
 * Runs the main window: its menus, the MDI area that holds the document windows, and the status
 * bar. Menu commands and keys arrive at handle as WM_COMMAND and lead to the methods that open,
 * arrange or close documents. Signing on and leaving the system menu are finished through messages
 * the window posts to itself, so that they run after the work in progress. What is not dealt with
 * here goes on to DefFrameProcW, which the MDI windows need in order to work. The signed-on state
 * lives in the service, and updateStatus must be called after it changes.
 */
#include "Frame.h"

#include "ComposeWindow.h"
#include "Controls.h"
#include "EventLog.h"
#include "MailWindows.h"
#include "Settings.h"

#include <commctrl.h>

#include <vector>

namespace waol {

namespace {

    enum Command : UINT {
        IdExit = 100,
        IdSignOn,
        IdSignOff,
        IdCompose,
        IdReadNewMail,
        IdSentMail,
        IdCloseAll,
        IdCascade,
        IdTile,
    };
    // The Window menu lists the document windows from this command on.
    constexpr UINT FirstDocumentId = 50000;
    constexpr UINT SignOnRequested = WM_APP + 1;
    constexpr UINT MenuClosed = WM_APP + 2;
    constexpr UINT_PTR StatusTimer = 1;
    const wchar_t FrameClass[] = L"AOL Frame";
    const wchar_t AppTitle[] = L"America Online";

    Frame g_frame;

    std::wstring versionText() { return service().settings().version2 ? L"2.x" : L"1.x"; }

} // namespace

Frame& frame() { return g_frame; }

UINT secondStartMessage()
{
    // Every program that registers this same string gets the same number, so a second start can
    // address the running one. The number is known only at run time, which is why handle tests it
    // ahead of its switch.
    static const UINT message = RegisterWindowMessageW(L"WAOL stand-in: second start");
    return message;
}

bool Frame::create(HINSTANCE instance, int show)
{
    if (!registerWindowClass(FrameClass, &Frame::windowProc, COLOR_APPWORKSPACE))
        return false;
    MdiChild::registerClass();

    // The menus come before the window: WM_CREATE is handled inside CreateWindowExW and needs
    // m_windowMenu by then.
    HMENU bar = createMenus();
    // WAOL_CAPTION lets the driver's tests give the window an unusual caption.
    std::wstring caption;
    if (!environmentVariable(L"WAOL_CAPTION", caption))
        caption = AppTitle;
    RECT outer = { 0, 0, 800, 600 };
    // Grows the wanted client area of 800 by 600 by the borders, caption and menu bar (TRUE). Left
    // and top become negative, so the window's size is taken as differences.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0);
    m_hwnd = CreateWindowExW(0, FrameClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
        CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
        bar, instance, this);
    if (!m_hwnd)
        return false;
    // Needs the status bar, which exists once CreateWindowExW has returned successfully.
    updateStatus();
    ShowWindow(m_hwnd, show);
    UpdateWindow(m_hwnd);
    return true;
}

HMENU Frame::createMenus()
{
    HMENU bar = CreateMenu();
    struct {
        const wchar_t* title;
        std::vector<std::pair<UINT, const wchar_t*>> items;
    } const menus[] = {
        { L"&File", { { IdExit, L"E&xit" } } },
        { L"&Go To", { { IdSignOn, L"&Sign On" }, { IdSignOff, L"Sign O&ff" } } },
        { L"&Mail",
            { { IdCompose, L"&Compose Mail\tCtrl+M" }, { IdReadNewMail, L"&Read New Mail\tCtrl+R" },
                { IdSentMail, L"Check Mail You've &Sent" } } },
        { L"&Window",
            { { IdCloseAll, L"&Close All" }, { IdCascade, L"Ca&scade" }, { IdTile, L"&Tile" } } },
    };
    // m_windowMenu is overwritten by each popup and keeps the last, so a menu added after Window
    // would take over the list of documents.
    for (const auto& menu : menus) {
        HMENU popup = CreatePopupMenu();
        for (const auto& [id, text] : menu.items)
            AppendMenuW(popup, MF_STRING, id, text);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), menu.title);
        m_windowMenu = popup; // the last one, Window, lists the document windows
    }
    ACCEL keys[] = {
        { FVIRTKEY | FCONTROL, 'M', IdCompose },
        { FVIRTKEY | FCONTROL, 'R', IdReadNewMail },
    };
    m_accelerators = CreateAcceleratorTableW(keys, 2);
    return bar;
}

MdiChild* Frame::activeDocument() const
{
    auto active = reinterpret_cast<HWND>(SendMessageW(m_mdiClient, WM_MDIGETACTIVE, 0, 0));
    return active ? MdiChild::containing(active) : nullptr;
}

// True means the key has been used up and the message must not be dispatched as well. The MDI
// keys, such as Ctrl+F4, are tried before the frame's own.
bool Frame::translateAccelerator(MSG& msg) const
{
    return TranslateMDISysAccel(m_mdiClient, &msg)
        || TranslateAcceleratorW(m_hwnd, m_accelerators, &msg);
}

void Frame::addWindow(std::unique_ptr<MdiChild> child)
{
    // The title is logged before the pointer is moved away, after which child is empty.
    logEvent(L"open", child->title());
    MdiChild::open(std::move(child), m_mdiClient);
}

void Frame::composeMail() { addWindow(std::make_unique<ComposeWindow>()); }

void Frame::openLetterList(bool mailbox)
{
    // The list window calls back with a letter to have it opened in a window of its own. The
    // callback holds this, which stays valid because the frame is a global object.
    addWindow(std::make_unique<LetterListWindow>(
        mailbox ? LetterListWindow::Folder::Mailbox : LetterListWindow::Folder::Outbox,
        [this](const Letter& l) { addWindow(std::make_unique<ReadWindow>(l)); }));
}

void Frame::readNewMail() { openLetterList(true); }
void Frame::showSentMail() { openLetterList(false); }

void Frame::openSignOn()
{
    // The sign-on closes its own window: it happens once the key that asked for
    // it has been dealt with.
    addWindow(std::make_unique<SignOnWindow>([this](const std::wstring& screenName) {
        // The name waits in a member because the posted message carries none; handle passes it to
        // signOn.
        m_pendingScreenName = screenName;
        PostMessageW(m_hwnd, SignOnRequested, 0, 0);
    }));
}

void Frame::signOn(const std::wstring& screenName)
{
    service().setSignedOn(true);
    logEvent(L"signed-on", screenName);
    // The windows are gathered first and destroyed afterwards: destroying one during the walk
    // would leave GetWindow without a valid handle to go on from.
    std::vector<HWND> signOnWindows;
    for (HWND w = GetWindow(m_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (MdiChild* child = MdiChild::containing(w); dynamic_cast<SignOnWindow*>(child))
            signOnWindows.push_back(w);
    }
    for (HWND w : signOnWindows)
        SendMessageW(m_mdiClient, WM_MDIDESTROY, WPARAM(w), 0);
    // Has to come before the mail message, which it would otherwise overwrite at once.
    updateStatus();
    if (!service().mailbox().empty()) {
        showStatusMessage(L"You have mail!", 5000);
        readNewMail();
    }
}

void Frame::signOff()
{
    // Signing off twice changes nothing and logs nothing.
    if (!service().signedOn())
        return;
    service().setSignedOn(false);
    logEvent(L"signed-off");
    updateStatus();
}

void Frame::closeAll()
{
    // A composition window that holds a letter stays: the letters the companion
    // typed in are there to be sent. Everything else closes.
    int kept = 0;
    // Gathered first, as in signOn, so that the walk is over before windows disappear. A child
    // without an MdiChild behind it fails the cast and is put on the list too.
    std::vector<HWND> closing;
    for (HWND w = GetWindow(m_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        auto* compose = dynamic_cast<ComposeWindow*>(MdiChild::containing(w));
        if (compose && compose->holdsLetter())
            ++kept;
        else
            closing.push_back(w);
    }
    for (HWND w : closing)
        SendMessageW(m_mdiClient, WM_MDIDESTROY, WPARAM(w), 0);
    // The windows that stay are arranged afresh once the others are gone.
    SendMessageW(m_mdiClient, WM_MDICASCADE, 0, 0);
    logEvent(L"close-all", L"kept " + std::to_wstring(kept) + L" composition windows");
}

void Frame::bringForward()
{
    logEvent(L"brought-forward");
    // Restored only when minimized, since SW_RESTORE would also shrink a maximized window.
    if (IsIconic(m_hwnd))
        ShowWindow(m_hwnd, SW_RESTORE);
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetActiveWindow(m_hwnd);
}

void Frame::layout()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    // The status bar places itself at the bottom on WM_SIZE, whatever the arguments, so its height
    // is measured after this. With a client height of 600 and a bar of 20, the documents get 580.
    SendMessageW(m_status, WM_SIZE, 0, 0);
    RECT status;
    GetWindowRect(m_status, &status);
    const int statusHeight = status.bottom - status.top;
    MoveWindow(m_mdiClient, 0, 0, client.right, client.bottom - statusHeight, TRUE);
}

void Frame::updateStatus()
{
    const std::wstring text = (service().signedOn() ? L"Signed on (stand-in client "
                                                    : L"Not signed on (stand-in client ")
        + versionText() + L")";
    SendMessageW(m_status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Frame::showStatusMessage(const std::wstring& text, UINT milliseconds)
{
    SendMessageW(m_status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Setting the timer again under the same id replaces the one running, so a newer message gets
    // its full time. When it fires, handle stops it and puts the normal status text back.
    SetTimer(m_hwnd, StatusTimer, milliseconds, nullptr);
}

void Frame::exitRequested()
{
    logEvent(L"open", L"exit confirmation");
    // The No button is the default; "y" answers Yes at once, as a dialog's
    // access key does.
    const int answer = MessageBoxW(m_hwnd, L"Are you sure you want to exit America Online?",
        AppTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
        logEvent(L"exit-declined");
        return;
    }
    logEvent(L"exit");
    // Leads to WM_DESTROY, whose handler posts the quit message that ends the message loop.
    DestroyWindow(m_hwnd);
}

void Frame::systemCommand(WPARAM command)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF122 still
    // counts as SC_RESTORE, 0xF120. Only a restore chosen while the system menu is up is logged,
    // not one from elsewhere.
    if ((command & 0xFFF0) == SC_RESTORE && m_systemMenuUp)
        logEvent(L"restore");
}

LRESULT CALLBACK Frame::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first message to carry the pointer that create passed in. m_hwnd is set here already
    // because handle uses it, in WM_CREATE for one, before CreateWindowExW returns.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Frame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
    // the default treatment.
    if (!self)
        return DefFrameProcW(hwnd, nullptr, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT Frame::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == secondStartMessage()) {
        logEvent(L"second-start");
        bringForward();
        return 0;
    }
    switch (message) {
    case WM_CREATE: {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        CLIENTCREATESTRUCT documents = { m_windowMenu, FirstDocumentId };
        m_mdiClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
            WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0, m_hwnd,
            nullptr, instance, &documents);
        // Changes the background of the window class, not of this one window; the brush has to
        // last as long as the class uses it.
        SetClassLongPtrW(m_mdiClient, GCLP_HBRBACKGROUND,
            reinterpret_cast<LONG_PTR>(CreateSolidBrush(RGB(0, 64, 128))));
        m_status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
            0, 0, 0, 0, m_hwnd, nullptr, instance, nullptr);
        SendMessageW(m_status, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont()), FALSE);
        return 0;
    }
    case WM_SIZE:
        // Returns without DefFrameProcW, which would stretch the MDI client over the whole client
        // area and so over the status bar.
        layout();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IdExit:
            // Goes through WM_CLOSE so that the menu item and the close box ask the same question.
            SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
            return 0;
        case IdSignOn:
            openSignOn();
            return 0;
        case IdSignOff:
            signOff();
            return 0;
        case IdCompose:
            composeMail();
            return 0;
        case IdReadNewMail:
            readNewMail();
            return 0;
        case IdSentMail:
            showSentMail();
            return 0;
        case IdCloseAll:
            closeAll();
            return 0;
        case IdCascade:
            SendMessageW(m_mdiClient, WM_MDICASCADE, 0, 0);
            return 0;
        case IdTile:
            SendMessageW(m_mdiClient, WM_MDITILE, MDITILE_VERTICAL, 0);
            return 0;
        // The document windows' commands, from 50000 on, end up here and must reach DefFrameProcW,
        // which activates the window chosen.
        default:
            break;
        }
        break;
    case SignOnRequested:
        signOn(m_pendingScreenName);
        return 0;
    case WM_INITMENUPOPUP:
        // The high word is nonzero when the menu opening is the system menu, and zero for the
        // menus of the bar.
        if (HIWORD(lParam)) {
            m_systemMenuUp = true;
            logEvent(L"open", L"system menu");
        }
        break;
    case WM_EXITMENULOOP:
        // The command chosen in the menu is already queued; this comes after it.
        if (m_systemMenuUp)
            PostMessageW(m_hwnd, MenuClosed, 0, 0);
        break;
    case MenuClosed:
        // Cleared by a posted message and not at the end of the menu loop, so that systemCommand
        // still sees the flag for the command just chosen.
        m_systemMenuUp = false;
        return 0;
    case WM_SYSCOMMAND:
        systemCommand(wParam);
        break;
    case WM_ACTIVATE:
        // The document in front notes its focus as the frame loses activation; the message still
        // goes on to the default handling.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (MdiChild* active = activeDocument())
                active->rememberFocus();
        }
        break;
    case WM_TIMER:
        if (wParam == StatusTimer) {
            KillTimer(m_hwnd, StatusTimer);
            updateStatus();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Not passed on, because the default handling would destroy the window even after the
        // answer No.
        exitRequested();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefFrameProcW(m_hwnd, m_mdiClient, message, wParam, lParam);
}

} // namespace waol
