// Postlyne's helper inside a Wine prefix. X11 does not see the classes of Win32
// windows, and the X11 clipboard does not meet Wine's exactly, so Postlyne asks
// this program, which runs in the client's prefix for the whole session, what
// only a Win32 program can know: the window of a class, its caption, whether it
// is iconic, its rectangle, the X11 window that shows it, and the Win32
// clipboard's text. Its requests and answers are those of ../HelperProtocol.h.
#include "../HelperProtocol.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#if defined(_WIN64)
// Sent both in the ready line at start and in the answer to Hello.
const char* const Arch = "x86_64";
#else
const char* const Arch = "i686";
#endif

// The first call only counts the UTF-16 units, the second fills the string. As the length is
// passed, no terminator is counted and n is exact. Empty input returns early because Windows
// treats a length of 0 as an error.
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

using namespace platform::wine;
using protocol::Command;

// The fields of an answer, unescaped.
using Answer = std::vector<std::string>;

// ---- Standard input and output, as raw handles: no text-mode translation.

HANDLE g_in;
HANDLE g_out;
// Bytes read but not yet returned as a line. They must outlive the call, since one read can bring
// several lines or only part of one.
std::string g_pending;

// Blocks until a whole line is there. False means that the input ended or failed; an unfinished
// last line is then dropped.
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

bool writeLine(const Answer& fields)
{
    const std::string line = protocol::joinLine(fields) + "\n";
    size_t done = 0;
    // A pipe may take fewer bytes than offered, so the rest is sent until the whole line is out.
    while (done < line.size()) {
        DWORD wrote = 0;
        if (!WriteFile(g_out, line.data() + done, DWORD(line.size() - done), &wrote, nullptr)
            || wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

// Puts the status word in front of the values: ok({ "1" }) is an answer of two fields.
Answer ok(std::vector<std::string> values = {})
{
    values.insert(values.begin(), std::string(protocol::OkWord));
    return values;
}

Answer none() { return { std::string(protocol::NoneWord) }; }

Answer error(const char* reason) { return { std::string(protocol::ErrorWord), reason }; }

// Handles travel as decimal text. An empty or non-numeric field gives the null handle, which
// IsWindow and IsIconic answer with false.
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
    // GetWindowTextW counts the terminator in its buffer size, hence one more. The caption can
    // change between the two calls, so the text is cut to what was really copied.
    std::wstring text(size_t(length) + 1, L'\0');
    int got = GetWindowTextW(w, text.data(), length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

// Wine's X11 driver keeps the id of the X11 window as a property of the Win32 window. The result
// is 0 when the property is absent.
uint64_t x11WindowOf(HWND w) { return uint64_t(uintptr_t(GetPropA(w, "__wine_x11_whole_window"))); }

struct CaptionSearch {
    std::wstring wanted;
    // The size of the asker's buffer with its terminator. With limit 5, a wanted "Post" (4
    // characters) may have been cut and also matches "Postlyne"; with limit 6 it must match
    // exactly. 0 or 1 allows exact matches only.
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
        // FALSE ends the enumeration, so the first visible match wins.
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
        // Fifty tries, 10 ms apart, give up after about half a second.
        Sleep(10);
    }
    return false;
}

Answer clear()
{
    if (!openClipboard())
        return error("clipboard busy");
    EmptyClipboard();
    CloseClipboard();
    return ok();
}

Answer put(const std::string& utf8)
{
    std::wstring text = fromUtf8(utf8);
    // SetClipboardData wants movable global memory and a terminated text. The block is filled
    // before the clipboard is opened, so that other programs are locked out only briefly.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return error("out of memory");
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (!openClipboard()) {
        GlobalFree(memory);
        return error("clipboard busy");
    }
    EmptyClipboard();
    bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // Once placed, the block belongs to the system and must not be freed here; after a refusal it
    // is still ours.
    if (!placed) {
        GlobalFree(memory);
        return error("clipboard refused the text");
    }
    return ok();
}

// True means that a text was read, even an empty one. False covers both no text format and a
// clipboard that stayed busy.
bool clipboardText(std::wstring& text)
{
    text.clear();
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !openClipboard())
        return false;
    bool got = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The block can be larger than its text and need not hold a terminator, so its size
            // bounds the search for the end.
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

Answer get()
{
    // An empty text and a busy clipboard both count as no text, here and in has().
    std::wstring text;
    if (!clipboardText(text) || text.empty())
        return none();
    return ok({ toUtf8(text) });
}

Answer has()
{
    std::wstring text;
    return ok({ clipboardText(text) && !text.empty() ? "1" : "0" });
}

// ---- Paths

Answer dosPath(const std::string& unixPath)
{
    using ToDos = WCHAR*(CDECL*)(const char*);
    // Only Wine's kernel32 exports this function, so it is looked up at run time instead of being
    // linked.
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_dos_file_name")));
    if (!toDos)
        return none();
    WCHAR* dos = toDos(unixPath.c_str());
    if (!dos)
        return none();
    std::string out = toUtf8(dos);
    // Wine allocates the path on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, dos);
    return ok({ out });
}

// Turns one request into exactly one answer. The first field names the command, so the request
// must have at least one field.
Answer answer(const std::vector<std::string>& request)
{
    auto arg = [&](size_t i) -> const std::string& {
        // Static because the lambda returns a reference; a missing argument reads as an empty
        // string.
        static const std::string empty;
        return i < request.size() ? request[i] : empty;
    };
    const std::optional<Command> command = protocol::commandOf(request[0]);
    if (!command)
        return error("unknown request");
    switch (*command) {
    case Command::Hello:
        return ok({ Arch });
    case Command::Find: {
        std::wstring cls = fromUtf8(arg(1));
        // No window of that class is still an ok answer, with handle 0.
        return ok({ number(uintptr_t(FindWindowW(cls.c_str(), nullptr))) });
    }
    case Command::Text: {
        HWND w = hwndOf(arg(1));
        // A window that has gone gives ok with an empty caption, not none.
        return ok({ IsWindow(w) ? toUtf8(captionOf(w)) : std::string() });
    }
    case Command::Iconic:
        return ok({ IsIconic(hwndOf(arg(1))) ? "1" : "0" });
    case Command::Rect: {
        RECT r;
        HWND w = hwndOf(arg(1));
        if (!IsWindow(w) || !GetWindowRect(w, &r))
            return none();
        // Screen coordinates of the four edges; the last two are right and bottom, not width and
        // height.
        return ok({ std::to_string(r.left), std::to_string(r.top), std::to_string(r.right),
            std::to_string(r.bottom) });
    }
    case Command::X11: {
        HWND w = hwndOf(arg(1));
        return ok({ number(IsWindow(w) ? x11WindowOf(w) : 0) });
    }
    case Command::Visible:
        return ok({ IsWindowVisible(hwndOf(arg(1))) ? "1" : "0" });
    case Command::Match: {
        CaptionSearch search { fromUtf8(arg(1)), size_t(atoi(arg(2).c_str())) };
        // An empty caption would match the first visible window without a title.
        if (search.wanted.empty())
            return none();
        // EnumWindows returns only after the last callback, so the search can live on this stack.
        EnumWindows(matchCaption, LPARAM(&search));
        if (!search.found)
            return none();
        return ok({ number(uintptr_t(search.found)), number(x11WindowOf(search.found)) });
    }
    case Command::Foreground:
        // Windows may refuse the change of foreground window, which is reported as "0".
        return ok({ SetForegroundWindow(hwndOf(arg(1))) ? "1" : "0" });
    case Command::Clear:
        return clear();
    case Command::Put:
        return put(arg(1));
    case Command::Get:
        return get();
    case Command::Has:
        return has();
    case Command::DosPath:
        return dosPath(arg(1));
    }
    return error("unknown request");
}

} // namespace

int wmain()
{
    g_in = GetStdHandle(STD_INPUT_HANDLE);
    g_out = GetStdHandle(STD_OUTPUT_HANDLE);
    // The ready line goes out before any request is read.
    if (!writeLine({ std::string(protocol::ReadyWord), Arch }))
        return 1;
    std::string line;
    while (readLine(line)) {
        // A blank line gets no answer, unlike every other request.
        if (line.empty())
            continue;
        // Requests are served strictly in turn, so answers come in the order of the questions. The
        // program ends when its input closes or its output can't be written.
        if (!writeLine(answer(protocol::splitLine(line))))
            return 1;
    }
    return 0;
}
