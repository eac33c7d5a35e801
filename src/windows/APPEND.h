#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace windows {

class FileOpenSave;

// The strip "File Already Exists!" that attaches itself below (or above) the file
// dialog when a save would hit an existing file. Its buttons set SaveChoice
// (SAVOPEN.h) to SaveAppend, SaveOverwrite or SaveCancel; Cancel is both the
// default and the cancel button, so Enter and Escape keep the file untouched.
class frmAppend : public QDialog {
    Q_OBJECT
public:
    explicit frmAppend(FileOpenSave* fileDialog);
    ~frmAppend() override;

    QLabel* lblAppend;
    QPushButton* cmdAppend;
    QPushButton* cmdOverwrite;
    QPushButton* cmdCancel;

    void cmdAppend_Click();
    void cmdOverwrite_Click();
    void cmdCancel_Click();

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

    FileOpenSave* m_fileDialog;
};

// Shows the strip for the open file dialog (when there is one) and returns SaveChoice.
int AskAppendOrOverwrite();

} // namespace windows
