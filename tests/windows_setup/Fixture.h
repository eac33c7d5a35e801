#pragma once

#include "doubles/TestEnvironment.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

// One settings file, one archive directory, one client directory with "waol.exe" and
// a program directory with "readme.txt", all in a temporary directory, and the
// platform's doubles.
struct SetupFixture : platform::TestEnvironment {
    SetupFixture();
    ~SetupFixture();

    QString path(const QString& relative) const { return temp.filePath(relative); }
    QString makeDirectory(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    // The settings file's lines inside [section], in file order.
    QStringList sectionLines(const QString& section) const;
    // Writes a whole section (keys in order), as a hand-edited file would hold it.
    void store(const QString& section, const QList<QPair<QString, QString>>& values);
    // A complete, valid section for `name`.
    void storeValidUser(const QString& name);

    QTemporaryDir temp;
    QString archiveDir, clientDir, programDir;
    platform::ProfileStore* profile = nullptr;
    QString previousDirectory;
};

// Acts on the modal dialogs as a user would: each step gets the next modal widget
// once it is shown (the setup dialog counts again each time it comes back) and must
// close it, directly or through its buttons.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalScript(QList<Step> steps);
    int done() const { return m_next; }
    int steps() const { return int(m_steps.size()); }
    // A dialog left open by a faulty step was cancelled so that the test could end.
    bool overran() const { return m_overran; }

private:
    void tick();
    QList<Step> m_steps;
    int m_next = 0;
    // The dialog the last step acted on. Most dialogs live on the stack of the code that
    // shows them and are gone once it returns, so the script holds it weakly.
    QPointer<QWidget> m_last;
    int m_idleTicks = 0;
    bool m_overran = false;
    QTimer m_timer;
};
