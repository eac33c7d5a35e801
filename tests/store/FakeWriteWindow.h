/*
 * Stands in for a write window in the queue tests: plain fields hold its texts, and the focus and
 * minimise calls are only recorded. Construction appends a record to the global WriteInfo and
 * keeps its index, so resetMailState() must come before, not after, a window that is still in use.
 */
#pragma once

#include "store/MailState.h"
#include "store/QueueTarget.h"

#include <QString>

// A write window as the queue sees it, with a slot of its own in WriteInfo.
class FakeWriteWindow : public store::QueueTarget {
public:
    FakeWriteWindow()
    {
        store::WriteInfo.append(store::WriteInfoRecord {});
        store::WriteWindowUpper = int(store::WriteInfo.size()) - 1;
        index = store::WriteWindowUpper;
        dateText = QStringLiteral("12/22/2026 11:00:00");
    }

    QString subject() const override { return subjectText; }
    QString date() const override { return dateText; }
    QString to() const override { return toText; }
    QString cc() const override { return ccText; }
    QString body() const override { return bodyText; }
    void setTo(const QString& text) override { toText = text; }
    void setCC(const QString& text) override { ccText = text; }
    int writeInfoIndex() const override { return index; }
    void focusSubject() override { focused = QStringLiteral("txtSubject"); }
    void focusTo() override { focused = QStringLiteral("txtTo"); }
    void minimise() override { minimised = true; }

    // Looks the record up by index at each call, so it still finds it after later windows have
    // appended theirs.
    store::WriteInfoRecord& info() { return store::WriteInfo[index]; }

    QString subjectText;
    QString dateText;
    QString toText;
    QString ccText;
    QString bodyText;
    QString focused;
    bool minimised = false;
    int index = -1;
};
