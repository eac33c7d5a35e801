#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question about a letter that was never queued, asked before a log-on or a quit.
namespace windows {

// The answer of frmNotDone: back to the letter, keep it for later, or copy it as it is.
enum class NotDoneChoice { Edit, Later, Copy };

// The dialog's wordings: before a log-on (the design's captions) and at a quit.
enum class NotDoneWording { Logon, Quit };

// "About to log on! Are you done with this letter?" for a letter that was never
// queued. No cancel button and no control box: only its three buttons leave it
// (Enter chooses "&Yes, Copy to WAOL"; Escape does nothing).
class frmNotDone : public QDialog {
    Q_OBJECT
public:
    explicit frmNotDone(QWidget* parent = nullptr);
    ~frmNotDone() override;

    // The quit wording: "About to quit, save this letter?", "&Save For Next Session"
    // and "&Discard Letter"; "No, &Return to Editing" keeps its caption.
    void useQuitWording();

    // The button the user pressed; Edit until one is pressed.
    NotDoneChoice choice() const { return m_choice; }

protected:
    void reject() override; // Escape and the window's close do nothing
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreLabel();
    void choose(NotDoneChoice choice);

    QLabel* lblDoneWriting;
    QPushButton* cmdYesCopy;
    QPushButton* cmdNoEdit;
    QPushButton* cmdNoSave;
    NotDoneChoice m_choice = NotDoneChoice::Edit;
};

// Shows frmNotDone modally in `wording` and returns the user's choice. Each showing
// starts from the design's captions unless the quit wording is asked for.
NotDoneChoice showNotDone(NotDoneWording wording);

} // namespace windows
