/*
 * Simulates a mail service with two directories of text files. Reading lists a folder's `.txt`
 * files in name order and picks the header values out of each; sending composes a letter, encodes
 * it as UTF-8 and writes it to the outbox under the first free number. The constructor creates
 * both directories, so letters can be sent afterwards. One Service is shared through a global
 * pointer, which setService must fill before service() is called.
 */
#include "Service.h"

#include "Paths.h"
#include "Text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace waol {

namespace {

    // Not owned: setService stores only the pointer, so the Service must live as long as service()
    // is in use.
    Service* g_service = nullptr;

    // Searches only up to the first empty line, so a line of the letter's body that looks like a
    // header is not taken for one. A line of `Subj:`, a tab and `Hello` gives `Hello`; a missing
    // header and an empty value both give an empty text.
    std::wstring field(const std::wstring& text, const std::wstring& name)
    {
        const std::wstring prefix = name + L'\t';
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos)
                end = text.size();
            std::wstring line = text.substr(start, end - start);
            if (!line.empty() && line.back() == L'\r')
                line.pop_back();
            if (line.empty())
                break;
            if (line.starts_with(prefix))
                return line.substr(prefix.size());
            start = end + 1;
        }
        return {};
    }

    bool readFile(const std::wstring& path, std::string& bytes)
    {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return false;
        bytes.clear();
        char buffer[65536];
        DWORD n = 0;
        bool ok = true;
        // ReadFile reports the end of the file as success with zero bytes, so `ok` ends up false
        // only after a real read error.
        while ((ok = ReadFile(f, buffer, sizeof buffer, &n, nullptr)) && n > 0)
            bytes.append(buffer, n);
        CloseHandle(f);
        return ok;
    }

    // The date as the Qt stand-in writes it ("ddd, MMM d, yyyy h:mm AP", English).
    std::wstring letterDate()
    {
        static const wchar_t* const days[]
            = { L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat" };
        static const wchar_t* const months[] = { L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec" };
        SYSTEMTIME t;
        GetLocalTime(&t);
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        const int hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        wchar_t text[64];
        // wMonth runs from 1 to 12: (1 + 11) % 12 = 0 picks Jan, (12 + 11) % 12 = 11 picks Dec.
        swprintf(text, 64, L"%ls, %ls %d, %d %d:%02d %ls", days[t.wDayOfWeek % 7],
            months[(t.wMonth + 11) % 12], t.wDay, t.wYear, hour, t.wMinute,
            t.wHour < 12 ? L"AM" : L"PM");
        return text;
    }

} // namespace

Service::Service(const Settings& settings)
    : m_settings(settings)
{
    createPath(m_settings.serviceDir + L"\\mailbox");
    createPath(m_settings.serviceDir + L"\\outbox");
}

std::vector<Letter> Service::letters(const wchar_t* folder) const
{
    const std::wstring dir = m_settings.serviceDir + L'\\' + folder;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*.txt").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // The search pattern ignores case, but this test does not: `A.TXT` is left out.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.ends_with(L".txt"))
                names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The search promises no order. The zero padding in send keeps name order the same as number
    // order up to 999.
    std::sort(names.begin(), names.end());
    std::vector<Letter> out;
    for (const std::wstring& name : names) {
        std::string bytes;
        Letter l;
        l.path = dir + L'\\' + name;
        // A file that cannot be read is left out of the list; the others still appear.
        if (!readFile(l.path, bytes))
            continue;
        l.text = fromUtf8(bytes);
        l.subject = field(l.text, L"Subj:");
        l.from = field(l.text, L"From:");
        l.date = field(l.text, L"Date:");
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Letter> Service::mailbox() const { return letters(L"mailbox"); }
std::vector<Letter> Service::outbox() const { return letters(L"outbox"); }

std::wstring Service::send(const OutgoingLetter& letter) const
{
    std::wstring text = L"Subj:\t" + letter.subject + L"\r\nDate:\t" + letterDate() + L"\r\nFrom:\t"
        + m_settings.screenName + L"\r\nTo:\t" + letter.to + L"\r\nCC:\t" + letter.cc + L"\r\n";
    if (!letter.attachment.empty())
        text += L"File:\t" + letter.attachment + L"\r\n";
    text += L"\r\n" + crlf(letter.text);
    const std::string bytes = toUtf8(text);
    for (int n = 1; n < 100000; ++n) {
        wchar_t name[32];
        swprintf(name, 32, L"\\outbox\\%03d.txt", n);
        const std::wstring path = m_settings.serviceDir + name;
        // CREATE_NEW fails when the file exists, so no earlier letter is overwritten and two
        // senders cannot take the same number. Only that error moves on to the next number; any
        // other ends the attempt.
        HANDLE f = CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return {};
        }
        DWORD written = 0;
        // A short write or a failed flush counts as failure too, so a returned path means that the
        // whole letter was written.
        const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr)
            && written == bytes.size() && FlushFileBuffers(f);
        CloseHandle(f);
        return ok ? path : std::wstring();
    }
    return {};
}

Service& service() { return *g_service; }
void setService(Service* s) { g_service = s; }

} // namespace waol
