#pragma once

#include "Settings.h"

#include <string>
#include <vector>

// The simulated online service of the Win32 stand-in, as the Qt stand-in has it:
// letters waiting in mailbox\, letters sent in outbox\, both "*.txt" files in
// the client's form (the header lines "Subj:", "Date:", "From:", "To:", "CC:",
// each followed by a tab and the value, an empty line, the text).
namespace waol {

struct Letter {
    std::wstring path;
    std::wstring subject;
    std::wstring from;
    std::wstring date;
    std::wstring text; // the whole file, line ends as they are
};

struct OutgoingLetter {
    std::wstring to;
    std::wstring cc;
    std::wstring subject;
    std::wstring text;
    std::wstring attachment; // as the event log names it: a Unix path under Wine
};

class Service {
public:
    explicit Service(const Settings& settings);

    const Settings& settings() const { return m_settings; }
    bool signedOn() const { return m_signedOn; }
    void setSignedOn(bool on) { m_signedOn = on; }

    std::vector<Letter> mailbox() const;
    std::vector<Letter> outbox() const;

    // Writes the letter into outbox\ with CR LF line ends; returns its path, or
    // an empty text when it could not be written.
    std::wstring send(const OutgoingLetter& letter) const;

private:
    std::vector<Letter> letters(const wchar_t* folder) const;

    Settings m_settings;
    bool m_signedOn = false;
};

Service& service();
void setService(Service* s);

} // namespace waol
