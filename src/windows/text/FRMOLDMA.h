#pragma once

#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/text/TextFileContent.h"

#include <QString>

class QAction;
class QMenu;

// The plain-text window, in which any text file (a saved letter, an archive) is read and
// edited. The frame finds the open ones among its child windows.
namespace windows {

class LimitedTextEdit;

// The help topic of the plain-text window.
inline constexpr int HelpTextWindow = 100;

// What a plain-text window knows of its file.
struct TextInfoRecord {
    bool Dirty = false; // text changed since it was loaded or saved
    QString FileName; // full path; "" for an untitled window
    // How the file came, so that it is written back the same way.
    TextEncoding Encoding = TextEncoding::Utf8;
    LineEnd LineEnds = LineEnd::CrLf;
};

// The plain-text window: shows a text file, typically a saved letter or an
// archive, lets the user edit it and saves it back or under another name.
class frmOldMail : public MdiChild {
    Q_OBJECT
public:
    explicit frmOldMail(QWidget* parent = nullptr);
    ~frmOldMail() override;

    int helpContext() const override { return HelpTextWindow; }
    // Asks about a changed text; false cancels the close (and a quit with it).
    bool closingDecision(CloseReason reason) override;

    // The window's file, how it is written back, and whether the text changed.
    const TextInfoRecord& info() const { return m_info; }

    // A new empty text, "Untitled - " + `number`, shown with the cursor in it.
    void showUntitled(int number);
    // The text of the file at `path`, shown unchanged with the cursor in it. A large text
    // shows its beginning at once and the rest follows in pieces between events, so the
    // window never freezes; until then fileContent() still gives the whole text.
    void showFile(const QString& path, const TextFileContent& content);
    bool isLoading() const { return m_pendingAt < m_pending.size(); }
    // The bytes "&Save" writes, and that the file dialog writes for "Save &As...":
    // the text with one line end at its end (added only when it has none).
    QByteArray fileContent() const;

    // "&Save": true when the text is on the disk afterwards.
    bool save();
    // "Save &As...": true when the file dialog saved the text.
    bool saveAs();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void mnuEdit_Show();
    void mnuEditItem_Click(EditItem index);
    void txtOldMail_Change();

    // Puts a file's text in without marking the window changed.
    void setContent(const TextFileContent& content);
    void loadMore();

    TextInfoRecord m_info;

    LimitedTextEdit* txtOldMail;
    // The window's own menu items; the frame shows them through its menu bar.
    QAction* mnuFileClose;
    QAction* mnuFileSave;
    QAction* mnuFileSaveAs;
    QMenu* mnuEdit;
    EditMenuItems mnuEditItem;

    bool m_loading = false;
    QString m_pending; // the part of a large file not yet in the field
    qsizetype m_pendingAt = 0;
};

} // namespace windows
