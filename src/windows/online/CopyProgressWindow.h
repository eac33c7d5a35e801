#pragma once

#include "client/CopyProgress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window beside the client while Postlyne types the queued letters into it:
// which letter of how many, the step of the letter, that the keyboard must be left
// alone, and a button that stops the copying after the letter being typed.
namespace windows {

inline const QString StopAfterLetterCaption = QStringLiteral("Stop after this letter");
inline const QString StoppingCaption = QStringLiteral("Stopping after this letter");
inline const QString LeaveKeyboardText
    = QStringLiteral("Please leave the keyboard alone until the copying is done.");

// "Copying letter 3 of 12 to the client".
QString copyingLetterText(int number, int count);
// What the letter's step does, in the user's words.
QString copyStepText(client::CopyStep step, const QString& attachment);

// Never takes the focus: the keys go to the client, and a click on the button must not
// take them away from it. Always on top, beside the client's window.
class CopyProgressWindow : public QWidget {
    Q_OBJECT
public:
    CopyProgressWindow();
    ~CopyProgressWindow() override;

    void showLetter(int number, int count);
    void showStep(client::CopyStep step, const QString& attachment);
    bool stopAsked() const { return m_stopAsked; }

private:
    void cmdStop_Click();

    QLabel* lblCopying;
    QLabel* lblStep;
    QProgressBar* barLetters;
    QLabel* lblKeyboard;
    QPushButton* cmdStop;
    int m_number = 0;
    bool m_stopAsked = false;
};

// The copying's progress shown in a CopyProgressWindow. While it is shown, the other
// windows of Postlyne take no input (the design's copying never yielded to them): a
// letter closed or changed in the middle would move the windows the copying walks.
class WindowsCopyProgress : public QObject, public client::CopyProgress {
    Q_OBJECT
public:
    WindowsCopyProgress();
    ~WindowsCopyProgress() override;

    std::optional<platform::WindowRect> letterStarts(
        int number, int count, const platform::WindowRect& client) override;
    void stepReached(client::CopyStep step, const QString& attachment) override;
    bool stopRequested() override;
    void copyingEnds() override;

    // The window of the copying under way, or nullptr.
    CopyProgressWindow* window() const { return m_window.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CopyProgressWindow> m_window;
};

} // namespace windows
