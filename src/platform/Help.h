#pragma once

#include <QString>

namespace platform {

// The title of the help window and of the message that the help cannot be opened.
inline const QString HelpTitle = QStringLiteral("Postlyne! Help");

// The help engine: Postlyne's help file "ply.hlp", opened at a topic number.
class Help {
public:
    virtual ~Help() = default;
    virtual void showTopic(int topic) = 0;
    virtual void showContents() = 0;
    // Partial-keyword search of the index; an empty key shows the whole index.
    virtual void searchKeyword(const QString& key) = 0;
    virtual void quit() = 0;
};

} // namespace platform
