#pragma once

#include "doubles/TestEnvironment.h"
#include "platform/ProgramFiles.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

// A control of a dialog by its design name, and a member of a control array by its index.
// A name the dialog does not hold ends the test program: every test would fail on it.
template <class Control> Control* control(const QObject* dialog, const char* name)
{
    auto* found = dialog->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("The dialog has no control %s", name);
    return found;
}
template <class Control> Control* control(const QObject* dialog, const char* name, int index)
{
    const QByteArray member = QByteArray(name) + QByteArray::number(index);
    return control<Control>(dialog, member.constData());
}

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
    // A program run from its own folder, the program directory.
    platform::ProgramPlace programPlace() const { return { programDir, programDir, true }; }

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
