#pragma once

#include "client/SentLetters.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The list that follows the No to "Were you able to send all the mail that was copied
// to AOL?": the letters typed into the client this session, to tick the ones that went.
namespace windows {

inline const QString SentLettersCaption = QStringLiteral("Postlyne! - Letters Sent");
inline const QString SentLettersText = QStringLiteral(
    "Tick the letters that were sent. They are archived and leave the queue; the others stay "
    "queued and are copied to AOL again at the next log-on.");

// None is ticked at first. "OK" takes the ticked letters; "Cancel" (and Escape) takes
// none, as the plain No does.
class SentLettersDialog : public QDialog {
    Q_OBJECT
public:
    explicit SentLettersDialog(
        const QVector<store::LetterRecord>& letters, QWidget* parent = nullptr);
    ~SentLettersDialog() override;

    // The positions of the ticked rows, in the order of the letters.
    QVector<int> ticked() const;

private:
    QLabel* lblSent;
    QTreeWidget* lstLetters;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

// Shows the list modally; the positions of the letters ticked as sent.
QVector<int> chooseSentLetters(const QVector<store::LetterRecord>& letters);

// The list for the end of the client's session.
class DialogSentLetterChoice : public client::SentLetterChoice {
public:
    QVector<int> chooseSent(const QVector<store::LetterRecord>& letters) override
    {
        return chooseSentLetters(letters);
    }
};

} // namespace windows
