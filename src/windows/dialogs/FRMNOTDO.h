#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question about a letter that was never queued, asked before a log-on or a quit.
namespace windows {

// The answer of frmNotDone.
enum NotDoneAnswerValue { NotDoneEdit = 0, NotDoneLater = 1, NotDoneCopy = 2 };
inline int NotDoneAnswer = NotDoneEdit;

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

    QLabel* lblDoneWriting;
    QPushButton* cmdYesCopy;
    QPushButton* cmdNoEdit;
    QPushButton* cmdNoSave;

    void cmdYesCopy_Click();
    void cmdNoEdit_Click();
    void cmdNoSave_Click();

protected:
    void reject() override; // Escape and the window's close do nothing
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreLabel();
};

// Shows frmNotDone modally in `wording` and returns NotDoneAnswer. Each showing
// starts from the design's captions
// unless the quit wording is asked for.
int showNotDone(NotDoneWording wording);

} // namespace windows
