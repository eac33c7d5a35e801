#pragma once

#include <QString>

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

// One write window as the outgoing queue sees it.
class QueueTarget : public AddressFields {
public:
    virtual QString subject() const = 0; // txtSubject
    virtual QString date() const = 0; // txtDate
    // The letter text as the body field holds it: Qt's '\n' line breaks are fine,
    // the store turns them into the files' CR LF (LetterText.h).
    virtual QString body() const = 0; // txtMail

    // The window's slot in WriteInfo: the numeric value of its tag.
    virtual int writeInfoIndex() const = 0;

    // A refused letter puts the focus where the user must type.
    virtual void focusSubject() = 0;
    virtual void focusTo() = 0;

    // AddQueue itself never minimises: the Done Writing button and DirtyMail do it
    // after a successful call. Declared here so that both reach it through one seam.
    virtual void minimise() = 0;
};

} // namespace store
