// A settings file kept as its own lines, so that a write changes only the line
// it concerns and everything else a user typed by hand survives byte for byte.
#include "ProfileStore.h"

#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace platform {

namespace {

struct Line {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QByteArray raw; // without the line end
    QString name; // section or key name, trimmed
    QString value; // trimmed value of a key line
};

struct Parsed {
    QVector<Line> lines;
    QByteArray eol = "\n";
    bool endsWithEol = true;
};

QString decode(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).trimmed();
}

Parsed parse(const QByteArray& content)
{
    Parsed parsed;
    if (content.contains("\r\n"))
        parsed.eol = "\r\n";
    parsed.endsWithEol = content.isEmpty() || content.endsWith('\n');
    const QList<QByteArray> rawLines = content.split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines[i];
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break; // the text after the last line end
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        line.raw = raw;
        QByteArray trimmed = raw.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            line.kind = Line::Kind::Section;
            line.name = decode(trimmed.mid(1, trimmed.indexOf(']') - 1));
        } else if (!trimmed.startsWith(';') && trimmed.contains('=')) {
            qsizetype eq = raw.indexOf('=');
            line.kind = Line::Kind::Key;
            line.name = decode(raw.left(eq));
            line.value = decode(raw.mid(eq + 1));
            if (line.name.isEmpty())
                line.kind = Line::Kind::Other;
        }
        parsed.lines.append(line);
    }
    return parsed;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines [first, last) of the first section with this name; nullopt when absent.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const Parsed& p, const QString& section)
{
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Kind::Section && sameName(p.lines[i].name, section)) {
            qsizetype end = i + 1;
            while (end < p.lines.size() && p.lines[end].kind != Line::Kind::Section)
                ++end;
            return std::make_pair(i, end);
        }
    }
    return std::nullopt;
}

class ProfileFile : public ProfileStore {
public:
    explicit ProfileFile(QString path)
        : m_path(std::move(path))
        , m_files(createPosixFileSystem())
    {
    }

    QString read(const QString& section, const QString& key) override
    {
        Parsed p = load();
        auto range = findSection(p, section);
        if (!range)
            return QString();
        for (qsizetype i = range->first + 1; i < range->second; ++i) {
            const Line& l = p.lines[i];
            if (l.kind == Line::Kind::Key && sameName(l.name, key))
                return l.value;
        }
        return QString();
    }

    QStringList keys(const QString& section) override
    {
        QStringList result;
        Parsed p = load();
        auto range = findSection(p, section);
        if (!range)
            return result;
        for (qsizetype i = range->first + 1; i < range->second; ++i) {
            if (p.lines[i].kind == Line::Kind::Key)
                result.append(p.lines[i].name);
        }
        return result;
    }

    void write(const QString& section, const QString& key, const QString& value) override
    {
        Parsed p = load();
        Line keyLine;
        keyLine.kind = Line::Kind::Key;
        keyLine.raw = key.toUtf8() + '=' + value.toUtf8();
        auto range = findSection(p, section);
        if (!range) {
            if (!p.lines.isEmpty() && !p.lines.last().raw.trimmed().isEmpty()) {
                p.lines.append(Line {});
            }
            Line header;
            header.kind = Line::Kind::Section;
            header.raw = '[' + section.toUtf8() + ']';
            p.lines.append(header);
            p.lines.append(keyLine);
        } else {
            qsizetype insertAt = range->first + 1;
            for (qsizetype i = range->first + 1; i < range->second; ++i) {
                Line& l = p.lines[i];
                if (l.kind == Line::Kind::Key && sameName(l.name, key)) {
                    l.raw = keyLine.raw;
                    store(p);
                    return;
                }
                if (!l.raw.trimmed().isEmpty())
                    insertAt = i + 1;
            }
            p.lines.insert(insertAt, keyLine);
        }
        store(p);
    }

    void removeSection(const QString& section) override
    {
        Parsed p = load();
        auto range = findSection(p, section);
        if (!range)
            return;
        p.lines.remove(range->first, range->second - range->first);
        store(p);
    }

    QString filePath() const override { return m_path; }

private:
    Parsed load()
    {
        QByteArray content;
        if (m_files->readAll(m_path, content) != 0)
            content.clear();
        return parse(content);
    }

    void store(const Parsed& p)
    {
        QByteArray out;
        for (qsizetype i = 0; i < p.lines.size(); ++i) {
            out += p.lines[i].raw;
            if (i + 1 < p.lines.size() || p.endsWithEol || p.lines[i].kind != Line::Kind::Other)
                out += p.eol;
        }
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // Failures of the store are not reported to the program, as with the old profile functions.
        m_files->writeAtomic(m_path, out);
    }

    QString m_path;
    std::unique_ptr<FileSystem> m_files;
};

} // namespace

std::unique_ptr<ProfileStore> createProfileFile(const QString& path)
{
    return std::make_unique<ProfileFile>(path);
}

QString configDirectory()
{
    QString dir = qEnvironmentVariable("POSTLYNE_CONFIG_DIR");
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        dir = base + QStringLiteral("/postlyne");
    }
    return withTrailingSeparator(QDir::cleanPath(dir));
}

} // namespace platform
