#pragma once

#include "store/QueueTarget.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

// A write window as the queue sees it, with its own queue state. The fakes alive at a
// time are the open write windows, whose queue files a new name must not take.
class FakeWriteWindow : public store::QueueTarget {
public:
    FakeWriteWindow()
    {
        dateText = QStringLiteral("12/22/2026 11:00:00");
        openWindows().append(this);
    }
    ~FakeWriteWindow() override { openWindows().removeOne(this); }
    FakeWriteWindow(const FakeWriteWindow&) = delete;
    FakeWriteWindow& operator=(const FakeWriteWindow&) = delete;

    QString subject() const override { return subjectText; }
    QString date() const override { return dateText; }
    QString to() const override { return toText; }
    QString cc() const override { return ccText; }
    QString body() const override { return bodyText; }
    void setTo(const QString& text) override { toText = text; }
    void setCC(const QString& text) override { ccText = text; }
    store::WriteInfoRecord& writeInfo() override { return record; }
    const store::WriteInfoRecord& writeInfo() const override { return record; }
    QStringList queueFilesInUse() const override
    {
        QStringList files;
        for (const FakeWriteWindow* window : std::as_const(openWindows())) {
            if (!window->record.QueueFile.isEmpty())
                files << window->record.QueueFile;
        }
        return files;
    }
    void focusSubject() override { focused = QStringLiteral("txtSubject"); }
    void focusTo() override { focused = QStringLiteral("txtTo"); }
    void minimise() override { minimised = true; }

    store::WriteInfoRecord& info() { return record; }

    static QVector<FakeWriteWindow*>& openWindows()
    {
        static QVector<FakeWriteWindow*> windows;
        return windows;
    }

    store::WriteInfoRecord record;
    QString subjectText;
    QString dateText;
    QString toText;
    QString ccText;
    QString bodyText;
    QString focused;
    bool minimised = false;
};
