// Postlyne's helper inside a Wine prefix. X11 does not see the classes of Win32
// windows, and the X11 clipboard does not meet Wine's exactly, so Postlyne asks
// this program, which runs in the client's prefix for the whole session, what
// only a Win32 program can know: the window of a class, its caption, whether it
// is iconic, its rectangle, the X11 window that shows it, and the Win32
// clipboard's text.
//
// One request per line on standard input, one answer per line on standard
// output, both UTF-8 with backslash, tab, CR and LF written as \\, \t, \r, \n.
// Arguments follow the word after one tab each. Answers start with "ok" (then a
// tab and the values, separated by tabs) or "none" (there is no such window or
// text) or "error" and a reason. The helper ends at the end of its input, that
// is, when Postlyne ends, however it ends.
//
//   find CLASS          ok HWND                the top-level window of CLASS, 0 for none
//   text HWND           ok CAPTION             empty when the window has gone
//   iconic HWND         ok 0|1
//   rect HWND           ok LEFT TOP RIGHT BOTTOM | none
//   x11 HWND            ok XID                 the X11 window that shows it, 0 for none
//   visible HWND        ok 0|1                 whether it is shown (IsWindowVisible)
//   match CAPTION LIMIT ok HWND XID | none     a visible top-level window with that
//                                              caption, or whose caption begins with it
//                                              when it is LIMIT - 1 characters long
//   foreground HWND     ok 0|1                 SetForegroundWindow
//   clear               ok
//   put TEXT            ok | error             CF_UNICODETEXT, line ends as given
//   get                 ok TEXT | none
//   has                 ok 0|1
//   dospath UNIXPATH    ok DOSPATH | none
//   hello               ok ARCH                also written once at the start, as "ready ARCH"
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#if defined(_WIN64)
const char* const Arch = "x86_64";
#else
const char* const Arch = "i686";
#endif

std::wstring fromUtf8(const std::string& s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

std::string toUtf8(const std::wstring& s)
{
    if (s.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

// ---- Standard input and output, as raw handles: no text-mode translation.

HANDLE g_in;
HANDLE g_out;
std::string g_pending;

bool readLine(std::string& line)
{
    for (;;) {
        size_t nl = g_pending.find('\n');
        if (nl != std::string::npos) {
            line = g_pending.substr(0, nl);
            g_pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        char buffer[65536];
        DWORD got = 0;
        if (!ReadFile(g_in, buffer, sizeof buffer, &got, nullptr) || got == 0)
            return false;
        g_pending.append(buffer, got);
    }
}

bool writeLine(const std::string& text)
{
    std::string line = text + "\n";
    size_t done = 0;
    while (done < line.size()) {
        DWORD wrote = 0;
        if (!WriteFile(g_out, line.data() + done, DWORD(line.size() - done), &wrote, nullptr)
            || wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

std::string ok(const std::string& values = {}) { return values.empty() ? "ok" : "ok\t" + values; }

HWND hwndOf(const std::string& text)
{
    return HWND(uintptr_t(_strtoui64(text.c_str(), nullptr, 10)));
}

std::string number(uint64_t n) { return std::to_string(n); }

std::wstring captionOf(HWND w)
{
    int length = GetWindowTextLengthW(w);
    if (length <= 0)
        return {};
    std::wstring text(size_t(length) + 1, L'\0');
    int got = GetWindowTextW(w, text.data(), length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

uint64_t x11WindowOf(HWND w) { return uint64_t(uintptr_t(GetPropA(w, "__wine_x11_whole_window"))); }

struct CaptionSearch {
    std::wstring wanted;
    size_t limit;
    HWND found = nullptr;
};

BOOL CALLBACK matchCaption(HWND w, LPARAM param)
{
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    if (!IsWindowVisible(w))
        return TRUE;
    std::wstring caption = captionOf(w);
    // A caption cut to the query's limit still names its window.
    bool cut = search->limit > 1 && search->wanted.size() == search->limit - 1
        && caption.compare(0, search->wanted.size(), search->wanted) == 0;
    if (caption == search->wanted || cut) {
        search->found = w;
        return FALSE;
    }
    return TRUE;
}

// ---- The clipboard

bool openClipboard()
{
    // Another program may hold the clipboard for a moment.
    for (int i = 0; i < 50; ++i) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

std::string clear()
{
    if (!openClipboard())
        return "error\tclipboard busy";
    EmptyClipboard();
    CloseClipboard();
    return ok();
}

std::string put(const std::string& utf8)
{
    std::wstring text = fromUtf8(utf8);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return "error\tout of memory";
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (!openClipboard()) {
        GlobalFree(memory);
        return "error\tclipboard busy";
    }
    EmptyClipboard();
    bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!placed) {
        GlobalFree(memory);
        return "error\tclipboard refused the text";
    }
    return ok();
}

bool clipboardText(std::wstring& text)
{
    text.clear();
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !openClipboard())
        return false;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            size_t limit = GlobalSize(data) / sizeof(wchar_t);
            size_t n = 0;
            while (n < limit && chars[n])
                ++n;
            text.assign(chars, n);
            GlobalUnlock(data);
            got = true;
        }
    }
    CloseClipboard();
    return got;
}

std::string get()
{
    std::wstring text;
    if (!clipboardText(text) || text.empty())
        return "none";
    return ok(escape(toUtf8(text)));
}

std::string has()
{
    std::wstring text;
    return ok(clipboardText(text) && !text.empty() ? "1" : "0");
}

// ---- Paths

std::string dosPath(const std::string& unixPath)
{
    using ToDos = WCHAR*(CDECL*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_dos_file_name")));
    if (!toDos)
        return "none";
    WCHAR* dos = toDos(unixPath.c_str());
    if (!dos)
        return "none";
    std::string out = toUtf8(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return ok(escape(out));
}

std::string answer(const std::vector<std::string>& request)
{
    const std::string& verb = request[0];
    auto arg = [&](size_t i) -> const std::string& {
        static const std::string empty;
        return i < request.size() ? request[i] : empty;
    };
    if (verb == "hello")
        return ok(Arch);
    if (verb == "find") {
        std::wstring cls = fromUtf8(arg(1));
        return ok(number(uintptr_t(FindWindowW(cls.c_str(), nullptr))));
    }
    if (verb == "text") {
        HWND w = hwndOf(arg(1));
        return ok(IsWindow(w) ? escape(toUtf8(captionOf(w))) : std::string());
    }
    if (verb == "iconic")
        return ok(IsIconic(hwndOf(arg(1))) ? "1" : "0");
    if (verb == "rect") {
        RECT r;
        HWND w = hwndOf(arg(1));
        if (!IsWindow(w) || !GetWindowRect(w, &r))
            return "none";
        return ok(std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t"
            + std::to_string(r.right) + "\t" + std::to_string(r.bottom));
    }
    if (verb == "x11") {
        HWND w = hwndOf(arg(1));
        return ok(number(IsWindow(w) ? x11WindowOf(w) : 0));
    }
    if (verb == "visible")
        return ok(IsWindowVisible(hwndOf(arg(1))) ? "1" : "0");
    if (verb == "match") {
        CaptionSearch search { fromUtf8(arg(1)), size_t(atoi(arg(2).c_str())) };
        if (search.wanted.empty())
            return "none";
        EnumWindows(matchCaption, LPARAM(&search));
        if (!search.found)
            return "none";
        return ok(number(uintptr_t(search.found)) + "\t" + number(x11WindowOf(search.found)));
    }
    if (verb == "foreground")
        return ok(SetForegroundWindow(hwndOf(arg(1))) ? "1" : "0");
    if (verb == "clear")
        return clear();
    if (verb == "put")
        return put(arg(1));
    if (verb == "get")
        return get();
    if (verb == "has")
        return has();
    if (verb == "dospath")
        return dosPath(arg(1));
    return "error\tunknown request";
}

} // namespace

int wmain()
{
    g_in = GetStdHandle(STD_INPUT_HANDLE);
    g_out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!writeLine(std::string("ready\t") + Arch))
        return 1;
    std::string line;
    while (readLine(line)) {
        if (line.empty())
            continue;
        if (!writeLine(answer(splitTabs(line))))
            return 1;
    }
    return 0;
}
