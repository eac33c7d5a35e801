#pragma once

// The line protocol between Postlyne (HelperConnection) and its helper inside a Wine prefix
// (helper/WineHelper.cpp), written once for both sides. The helper is a Win32 program that
// MinGW builds on its own, so this header is plain C++ without Qt.
//
// One request per line on the helper's standard input, one answer per line on its standard
// output, both UTF-8. A line is fields separated by tabs, each field with backslash, tab,
// CR and LF written as \\, \t, \r, \n. A request is a command word and its arguments; an
// answer starts with "ok" (then the values), "none" (there is no such window or text) or
// "error" and a reason. The helper says "ready ARCH" once when it starts, and ends at the
// end of its input, that is, when Postlyne ends, however it ends.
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
//   hello               ok ARCH
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::wine::protocol {

enum class Command {
    Hello,
    Find,
    Text,
    Iconic,
    Rect,
    X11,
    Visible,
    Match,
    Foreground,
    Clear,
    Put,
    Get,
    Has,
    DosPath,
};

inline constexpr std::array<std::pair<Command, std::string_view>, 14> CommandWords { {
    { Command::Hello, "hello" },
    { Command::Find, "find" },
    { Command::Text, "text" },
    { Command::Iconic, "iconic" },
    { Command::Rect, "rect" },
    { Command::X11, "x11" },
    { Command::Visible, "visible" },
    { Command::Match, "match" },
    { Command::Foreground, "foreground" },
    { Command::Clear, "clear" },
    { Command::Put, "put" },
    { Command::Get, "get" },
    { Command::Has, "has" },
    { Command::DosPath, "dospath" },
} };

constexpr std::string_view wordOf(Command command)
{
    for (const auto& [c, word] : CommandWords) {
        if (c == command)
            return word;
    }
    return {};
}

inline std::optional<Command> commandOf(std::string_view word)
{
    for (const auto& [c, w] : CommandWords) {
        if (w == word)
            return c;
    }
    return std::nullopt;
}

// The first field of an answer, and of the line the helper says when it has started.
inline constexpr std::string_view OkWord = "ok";
inline constexpr std::string_view NoneWord = "none";
inline constexpr std::string_view ErrorWord = "error";
inline constexpr std::string_view ReadyWord = "ready";

inline std::string escapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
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

// A backslash before any other character stands for that character; one at the very end
// stands for itself.
inline std::string unescapeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

// The fields of a line (without its line end), unescaped.
inline std::vector<std::string> splitLine(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(unescapeField(line.substr(0, tab)));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// The fields escaped and joined into a line, without its line end.
inline std::string joinLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += escapeField(fields[i]);
    }
    return line;
}

} // namespace platform::wine::protocol
