#pragma once

#include "windows/dialogs/SAVOPEN.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace windows {

// The strip "File Already Exists!" that attaches itself below (or above) the file
// dialog when a save would hit an existing file. Its buttons choose SaveAppend,
// SaveOverwrite or SaveCancel (SAVOPEN.h); Cancel is both the default and the
// cancel button, so Enter and Escape keep the file untouched.
class frmAppend : public QDialog {
    Q_OBJECT
public:
    explicit frmAppend(FileOpenSave* fileDialog);
    ~frmAppend() override;

    // The buttons' handlers, public so that a test can press them.
    void cmdAppend_Click();
    void cmdOverwrite_Click();
    void cmdCancel_Click();

    // The button pressed; SaveCancel until one is.
    SaveChoiceValue choice() const { return m_choice; }

    // Where the strip goes for a dialog with the outer rectangle `dialog` on a
    // screen of `screen` pixels, the strip being `height` pixels high.
    static QRect placement(const QRect& dialog, const QSize& screen, int height);

protected:
    void reject() override; // Escape: as "&Cancel"
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void placeControls();

    QLabel* lblAppend;
    QPushButton* cmdAppend;
    QPushButton* cmdOverwrite;
    QPushButton* cmdCancel;

    FileOpenSave* m_fileDialog;
    SaveChoiceValue m_choice = SaveCancel;
};

// Shows the strip for `fileDialog` (or, without one, below the active window) and returns
// its choice.
SaveChoiceValue askAppendOrOverwrite(FileOpenSave* fileDialog);

} // namespace windows
