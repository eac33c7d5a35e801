#pragma once

#include <QStringList>

#include "Help.h"

#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

namespace platform {

class HelpWindow;

// The production help engine: a help window over Postlyne's help collection
// "ply.hlp" (a Qt Help collection with its pages in "ply.qch" beside it). Topics
// are found by number through the identifiers "topic-N" of the collection's
// keywords. The window is created when help is first asked for; a missing or
// unreadable help file is reported inside the window, in its own page.
class HelpViewer : public Help {
public:
    explicit HelpViewer(QString collectionFile = defaultHelpFile());
    ~HelpViewer() override;

    void showTopic(int topic) override;
    void showContents() override;
    void searchKeyword(const QString& key) override;
    void quit() override;

    // "ply.hlp" beside the executable, else where an installation put it.
    static QString defaultHelpFile();

    // What the window shows, for tests and the smoke run.
    QWidget* window() const;
    QUrl currentPage() const;
    QString currentPageText() const;
    // False when the help file is missing or cannot be read.
    bool helpFileOpened() const;
    // The keywords the index list shows now (after a search: those that contain the key).
    QStringList visibleKeywords() const;

private:
    HelpWindow& ensureWindow();

    QString m_collectionFile;
    std::unique_ptr<HelpWindow> m_window;
};

// Creates the program's help viewer (over the default help file) and installs
// it as platform::help(); main() calls this once the application object exists.
void installHelpViewer();

} // namespace platform
