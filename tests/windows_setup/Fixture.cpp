#include "Fixture.h"

#include "config/Settings.h"
#include "windows/kit/WindowsState.h"
#include "windows/setup/FRMSETUP.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTest>

SetupFixture::SetupFixture()
{
    config::resetSettingsState();
    windows::resetWindowsState();
    archiveDir = makeDirectory(QStringLiteral("archive"));
    clientDir = makeDirectory(QStringLiteral("client"));
    programDir = makeDirectory(QStringLiteral("program"));
    writeFile(QStringLiteral("client/waol.exe"), "#!/bin/sh\n");
    QFile::setPermissions(path(QStringLiteral("client/waol.exe")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(QStringLiteral("program/readme.txt"),
        "To: Postlyne!\r\nSubject: Welcome\r\n\r\nHello.\r\n");
    profile = &useProfileFile(path(QStringLiteral("postlyne.ini")));
    previousDirectory = QDir::currentPath();
    QDir::setCurrent(temp.path());
}

SetupFixture::~SetupFixture() { QDir::setCurrent(previousDirectory); }

QString SetupFixture::makeDirectory(const QString& relative) const
{
    QDir(temp.path()).mkpath(relative);
    return QDir::cleanPath(temp.filePath(relative));
}

void SetupFixture::writeFile(const QString& relative, const QByteArray& bytes) const
{
    QFile file(temp.filePath(relative));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray SetupFixture::readFile(const QString& relative) const
{
    QFile file(temp.filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SetupFixture::sectionLines(const QString& section) const
{
    QStringList lines;
    bool inside = false;
    // Reads the bytes from disk instead of asking the profile, so order and blanks show as
    // written: a value of " 0" gives the line "waol20= 0".
    const QList<QByteArray> all = readFile(QStringLiteral("postlyne.ini")).split('\n');
    for (QByteArray line : all) {
        line.replace('\r', "");
        if (line.startsWith('[')) {
            inside = QString::fromUtf8(line).compare(
                         QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive)
                == 0;
            continue;
        }
        if (inside && !line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

void SetupFixture::store(const QString& section, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [key, value] : values)
        profile->write(section, key, value);
}

void SetupFixture::storeValidUser(const QString& name)
{
    store(name,
        {
            { QStringLiteral("program path"), clientDir },
            { QStringLiteral("auto logon"), QStringLiteral("false") },
            { QStringLiteral("archive incoming"), QStringLiteral("false") },
            { QStringLiteral("archive outgoing"), QStringLiteral("true") },
            { QStringLiteral("archive path"), archiveDir },
            { QStringLiteral("incoming archive"), QStringLiteral("inmail.txt") },
            { QStringLiteral("outgoing archive"), QStringLiteral("outmail.txt") },
            { QStringLiteral("maximum archive size"), QStringLiteral("30000") },
            { QStringLiteral("Online Buttons"), QStringLiteral(" 0") },
            { QStringLiteral("waol20"), QStringLiteral(" 0") },
        });
}

ModalScript::ModalScript(QList<Step> steps)
    : m_steps(std::move(steps))
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::tick);
    m_timer.start();
}

void ModalScript::tick()
{
    QWidget* modal = QApplication::activeModalWidget();
    const bool waiting = (m_last && m_last->isVisible()) || m_next >= m_steps.size();
    if (modal && modal->isVisible() && waiting) {
        // The step before has not closed its dialog, or no step is left for this one.
        if (++m_idleTicks > 400) {
            m_overran = true;
            m_idleTicks = 0;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
        return;
    }
    m_idleTicks = 0;
    if (!modal || !modal->isVisible() || waiting)
        return;
    m_last = modal;
    // The index moves on before the step runs, so done() counts steps begun. A step that returns
    // early and leaves its dialog open is counted too, and shows up through overran().
    const Step step = m_steps[m_next++];
    step(modal);
}
