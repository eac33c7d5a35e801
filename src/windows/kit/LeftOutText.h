#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// What a text field with a character limit tells the user when text put in at once
// (a paste, a drop, a signature) does not fit whole: the limit holds, what fits goes
// in, and the user learns how much was left out instead of finding the text cut.
namespace windows {

// How the text came in.
enum class InsertedBy { Paste, Signature };

// "The letter can hold at most 32,768 characters; 4,967,232 were not pasted."
QString leftOutMessage(const QString& fieldName, int limit, qsizetype leftOut, InsertedBy how);

// A field left out `leftOut` characters of one insertion: it beeps and says so (or
// adds them to the LeftOutTally open on its window). A field without a name only beeps.
void reportLeftOut(const QWidget* field, const QString& fieldName, int limit, qsizetype leftOut);

// A typed key found no room: a beep, as the old text boxes gave; while a tally is
// open on the field's window, one character the tally counts.
void refuseTypedKey(const QWidget* field, const QString& fieldName, int limit);

// While one exists, what the fields of `window`'s top-level window leave out is gathered
// field by field and told once when it ends: a signature is played key by key, and its
// user should hear of the part that did not fit once, not once a key. Tallies do not nest;
// an inner one adds to the outer.
class LeftOutTally {
public:
    LeftOutTally(QWidget* window, InsertedBy how);
    ~LeftOutTally();
    LeftOutTally(const LeftOutTally&) = delete;
    LeftOutTally& operator=(const LeftOutTally&) = delete;

    // Only the outermost tally is added to.
    void add(const QString& fieldName, int limit, qsizetype leftOut);

private:
    struct Field {
        QString name;
        int limit = 0;
        qsizetype leftOut = 0;
    };
    // The top-level window the tally is open on; it may close while the keys play.
    QPointer<QWidget> m_window;
    InsertedBy m_how;
    QList<Field> m_fields;
    bool m_outermost = false;
};

} // namespace windows
