// A Win32 main window of class "AOL Frame" for the tests of the Wine window
// system: its caption is the first argument, "iconic" as the second starts it
// minimised, and an edit field that has the focus takes the keys. F2 renames it
// to "America Online - Welcome" and back, as the client renames itself.
#include <windows.h>

#include <shellapi.h>

namespace {

HWND g_edit;

LRESULT CALLBACK frameProc(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_SIZE:
        MoveWindow(g_edit, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(g_edit);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, message, wp, lp);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t* caption = argc > 1 ? argv[1] : L"America Online \u2014 Gr\u00fc\u00dfe \u2713";
    const bool iconic = argc > 2 && lstrcmpW(argv[2], L"iconic") == 0;

    WNDCLASSW frameClass {};
    frameClass.lpfnWndProc = frameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = L"AOL Frame";
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frameClass.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    RegisterClassW(&frameClass);
    HWND frame = CreateWindowW(L"AOL Frame", caption, WS_OVERLAPPEDWINDOW, 120, 80, 640, 480,
        nullptr, nullptr, instance, nullptr);
    g_edit = CreateWindowW(L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 10, 10, frame,
        nullptr, instance, nullptr);
    // Room for the long texts the tests type and paste.
    SendMessageW(g_edit, EM_SETLIMITTEXT, 0, 0);
    ShowWindow(frame, iconic ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (!iconic)
        SetFocus(g_edit);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F2) {
            wchar_t now[256] = {};
            GetWindowTextW(frame, now, 256);
            SetWindowTextW(
                frame, lstrcmpW(now, caption) == 0 ? L"America Online - Welcome" : caption);
            continue;
        }
        // Ctrl+A selects the whole text, as the client's windows do.
        if (msg.message == WM_KEYDOWN && msg.wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
            SendMessageW(g_edit, EM_SETSEL, 0, -1);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
