#pragma once

#include <QWidget>

#include <functional>

class QMdiSubWindow;
class QMenuBar;

// What every child window of the frame shares: its own menu bar, its help topic, and a closing
// decision the frame asks for before anything closes.
namespace windows {

enum class CloseReason {
    Window, // the child itself is being closed
    ProgramQuit, // the frame is closing the program
};

// Base of the frame's child windows (read, write and plain-text windows).
// Each child carries its own menu bar; the frame shows it while the child is active.
class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;

    // Help topic number for F1 and the Help menu.
    virtual int helpContext() const = 0;

    // The child's own closing decision: may ask the user, settle files, and
    // returns false to cancel the closing. Called once per close, before the close.
    virtual bool closingDecision(CloseReason reason) = 0;
    // Whether the child holds a letter not sent yet (a write window does): the frame's
    // closing then asks whether the unsent mail is kept.
    virtual bool holdsUnsentLetter() const { return false; }

    // The menu bar the frame shows while this child is active (not itself displayed).
    QMenuBar* childMenuBar() const { return m_menuBar; }

    // The frame's sub-window holding this child, once added with mainFrame()->addChild().
    QMdiSubWindow* subWindow() const;

    // Closes without asking again (the decision has been taken already).
    void closeDecided();

protected:
    // Runs closingDecision(CloseReason::Window) unless the decision has been taken already,
    // and keeps the window open when it says no.
    void closeEvent(QCloseEvent* event) override;

    // The sub-window hides its widget for a moment while it maximises it, so a resize then
    // finds the window unseen and lays nothing out: call from resizeEvent, and `layout`
    // runs again once the window shows.
    void repeatLayoutOnceShown(const std::function<void()>& layout);

    QMenuBar* m_menuBar;

private:
    bool m_closeDecided = false;
};

} // namespace windows
