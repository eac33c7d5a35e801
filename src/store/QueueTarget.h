#pragma once

#include <QString>
#include <QStringList>

// What the queue needs of a write window. The windows layer's frmReply implements
// these; the store never sees a widget, so the queue's rules can be tested with a
// plain object standing in for the window.
namespace store {

// The recipient fields of a write window, which the address splitter rewrites
// (AddQueue, and the address list editor's use mode).
class AddressFields {
public:
    virtual ~AddressFields() = default;

    virtual QString to() const = 0; // txtTo
    virtual QString cc() const = 0; // txtCC
    virtual void setTo(const QString& text) = 0;
    virtual void setCC(const QString& text) = 0;
};

// The queue state of one write window, which the window holds as its own.
struct WriteInfoRecord {
    bool Dirty = true; // changed since it was last queued (a new letter counts as changed)
    QString QueueFile; // full path; empty while never queued
    bool ArchiveWhenSent = false;
    QString AttachedFile; // full path; empty for a letter without an attachment
};

// One write window as the outgoing queue sees it.
class QueueTarget : public AddressFields {
public:
    virtual QString subject() const = 0; // txtSubject
    virtual QString date() const = 0; // txtDate
    // The letter text as the body field holds it: Qt's '\n' line breaks are fine,
    // the store turns them into the files' CR LF (LetterText.h).
    virtual QString body() const = 0; // txtMail

    // The window's own queue state, which AddQueue reads and updates.
    virtual WriteInfoRecord& writeInfo() = 0;
    virtual const WriteInfoRecord& writeInfo() const = 0;
    // The queue files of every open write window, this one's included: a new name never
    // names one of them.
    virtual QStringList queueFilesInUse() const = 0;

    // A refused letter puts the focus where the user must type.
    virtual void focusSubject() = 0;
    virtual void focusTo() = 0;

    // AddQueue itself never minimises: the Done Writing button and DirtyMail do it
    // after a successful call. Declared here so that both reach it through one seam.
    virtual void minimise() = 0;
};

} // namespace store
