#pragma once

#include "windows/dialogs/SAVOPEN.h"

#include "config/WindowGeometry.h"

#include <QList>
#include <QMainWindow>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenuBar;

namespace windows {

class MdiChild;

// The program's main window: a multiple-document frame whose client area holds the read
// window, the write windows and the plain-text windows. Its own menu bar shows while no
// child is active; otherwise the active child's menus take its place.
class MDIWaolMail : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIWaolMail(QWidget* parent = nullptr);
    ~MDIWaolMail() override;

    static constexpr int HelpContext = 5;

    // Puts a child window into the client area; the sub-window closes and deletes itself
    // together with the child.
    QMdiSubWindow* addChild(MdiChild* child);
    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The open child windows in the order they were opened.
    QList<MdiChild*> childWindows() const;
    MdiChild* activeChild() const;

    // The main window's start-up: screen measures, geometry, caption, shown (then
    // `unloadNameDialog` runs), mail state start values, VerifyIniInfo, the mail files of
    // an earlier run, the read window when letters came back.
    void MDIForm_Load(const std::function<void()>& unloadNameDialog = {});

    // "&Memorize Window Position": the frame's geometry to the settings file.
    void SaveWindowPosition();
    // The Window menu's arrangements, valued by their place in it (mnuWindowItem).
    enum class Arrangement { Cascade = 0, TileHorizontal = 1, TileVertical = 2, ArrangeIcons = 3 };
    void arrange(Arrangement arrangement);
    // Applies a restored geometry: the outer rectangle (border and caption included), then the
    // state.
    void applyGeometry(const config::MainWindowGeometry& geometry);

    // The decisions of the closing: the frame's question, then each child's decision.
    // False when one of them cancelled; nothing has been closed then.
    bool closingDecisions();

    // The frame's own menu bar (not shown while a child is active).
    QMenuBar* frameMenuBar() const { return m_frameMenus; }

    // What the run's windows share; the load gives it its start values.
    // "Untitled - N": the number of a new plain-text window, never given twice in a run.
    int takeUntitledNumber() { return m_untitledNumber++; }
    // Where the run's "Open Mail" and "Save Mail As" dialogs start.
    FileDialogStart& fileDialogStart() { return m_fileDialogStart; }

signals:
    // The closing sequence has run to its end: the program ends (main() quits on it).
    void programClosed();

public slots:
    // Shows the active child's menus, or the frame's own when no child is active.
    void updateMenus();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window manager's framing of the window arrives as a move or a resize.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    void fitOuterGeometry();

    QMdiArea* m_mdiArea;
    QMenuBar* m_frameMenus;
    QRect m_wantedOuter; // the restored outer rectangle, until the window manager has framed the
                         // window
    bool m_closed = false;
    int m_untitledNumber = 1;
    FileDialogStart m_fileDialogStart;
};

// The frame; created (not shown) on first use.
MDIWaolMail* mainFrame();
// The frame when one exists, without creating it.
MDIWaolMail* existingMainFrame();

} // namespace windows
