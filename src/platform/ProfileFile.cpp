// A settings file kept as its own lines, so that a write changes only the line
// it concerns and everything else a user typed by hand survives byte for byte.
#include "ProfileStore.h"

#include "ErrorNumbers.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

    struct Line {
        enum class Kind { Other, Section, Key } kind = Kind::Other;
        QByteArray raw; // UTF-8, without the line end
        QString name; // section or key name, trimmed
        QString value; // trimmed value of a key line
    };

    // How the file's text is stored. Editors on other systems write byte-order marks and
    // UTF-16; the lines are parsed as UTF-8 and stored back in the file's own form.
    enum class Encoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE };

    struct Parsed {
        QVector<Line> lines;
        QByteArray eol = "\n";
        bool endsWithEol = true;
        Encoding encoding = Encoding::Utf8;
    };

    const QByteArray Utf8Bom("\xEF\xBB\xBF");
    const QByteArray Utf16LEBom("\xFF\xFE");
    const QByteArray Utf16BEBom("\xFE\xFF");

    QByteArray toUtf8Text(const QByteArray& content, Encoding& encoding)
    {
        auto fromUtf16 = [](const QByteArray& bytes, QStringConverter::Encoding order) {
            QStringDecoder decoder(order, QStringConverter::Flag::ConvertInitialBom);
            return QString(decoder(bytes)).toUtf8();
        };
        if (content.startsWith(Utf8Bom)) {
            encoding = Encoding::Utf8WithBom;
            return content.mid(Utf8Bom.size());
        }
        if (content.startsWith(Utf16LEBom)) {
            encoding = Encoding::Utf16LE;
            return fromUtf16(content.mid(Utf16LEBom.size()), QStringConverter::Utf16LE);
        }
        if (content.startsWith(Utf16BEBom)) {
            encoding = Encoding::Utf16BE;
            return fromUtf16(content.mid(Utf16BEBom.size()), QStringConverter::Utf16BE);
        }
        encoding = Encoding::Utf8;
        return content;
    }

    QByteArray fromUtf8Text(const QByteArray& text, Encoding encoding)
    {
        auto toUtf16 = [&](QStringConverter::Encoding order) {
            QStringEncoder encoder(order);
            return QByteArray(encoder(QString::fromUtf8(text)));
        };
        switch (encoding) {
        case Encoding::Utf8WithBom:
            return Utf8Bom + text;
        case Encoding::Utf16LE:
            return Utf16LEBom + toUtf16(QStringConverter::Utf16LE);
        case Encoding::Utf16BE:
            return Utf16BEBom + toUtf16(QStringConverter::Utf16BE);
        case Encoding::Utf8:
            break;
        }
        return text;
    }

    // A name or value may itself begin with U+FEFF: only the file's first bytes are a
    // byte-order mark, and those are gone before the lines are parsed.
    QString decode(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(bytes)).trimmed();
    }

    Parsed parse(const QByteArray& content)
    {
        Parsed parsed;
        QByteArray text = toUtf8Text(content, parsed.encoding);
        // The file's line ends are kept for what a write adds; a file without any LF
        // is one an old editor wrote with CR alone.
        if (text.contains("\r\n"))
            parsed.eol = "\r\n";
        else if (!text.contains('\n') && text.contains('\r'))
            parsed.eol = "\r";
        const char separator = parsed.eol == "\r" ? '\r' : '\n';
        // A CR at the very end is a line end whose LF was never written: the last line
        // ends there, and a write ends it with the file's own line end.
        // In a file with LF line ends, CRs left before it would make a CR LF of it, and
        // every line end would turn into CR LF at the next write: they go with it.
        if (separator == '\n' && text.endsWith('\r')) {
            text.chop(1);
            while (parsed.eol == "\n" && text.endsWith('\r'))
                text.chop(1);
            text += '\n';
        }
        parsed.endsWithEol = text.isEmpty() || text.endsWith(separator);
        const QList<QByteArray> rawLines = text.split(separator);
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
    std::optional<std::pair<qsizetype, qsizetype>> findSection(
        const Parsed& p, const QString& section)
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

    // What tells one state of the file on disk from another: a replaced file has a new
    // inode, an edited one a new size or new times.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        timespec changed {};

        bool operator==(const FileStamp& other) const
        {
            auto same = [](const timespec& a, const timespec& b) {
                return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
            };
            return device == other.device && inode == other.inode && size == other.size
                && same(modified, other.modified) && same(changed, other.changed);
        }
    };

    // The file's stamp when it can be trusted to change with the file. The kernel's file
    // times advance in clock ticks, so an edit within the tick of the last one may keep
    // every time; a file whose times are older than the tick now running cannot be
    // changed again without new times.
    std::optional<FileStamp> trustedStamp(const QString& path)
    {
        struct stat st { };
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        auto before = [](const timespec& a, const timespec& b) {
            return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
        };
        if (!before(st.st_mtim, now) || !before(st.st_ctim, now))
            return std::nullopt;
        return FileStamp { st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim };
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
            Parsed p;
            if (load(p) != ErrNone)
                return QString();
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
            Parsed p;
            if (load(p) != ErrNone)
                return result;
            auto range = findSection(p, section);
            if (!range)
                return result;
            for (qsizetype i = range->first + 1; i < range->second; ++i) {
                if (p.lines[i].kind == Line::Kind::Key)
                    result.append(p.lines[i].name);
            }
            return result;
        }

        int write(const QString& section, const QString& key, const QString& value) override
        {
            Parsed p;
            if (int err = load(p))
                return err;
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
                        return store(p);
                    }
                    if (!l.raw.trimmed().isEmpty())
                        insertAt = i + 1;
                }
                p.lines.insert(insertAt, keyLine);
            }
            return store(p);
        }

        int removeSection(const QString& section) override
        {
            Parsed p;
            if (int err = load(p))
                return err;
            auto range = findSection(p, section);
            if (!range)
                return ErrNone;
            p.lines.remove(range->first, range->second - range->first);
            return store(p);
        }

        int lastReadError() const override { return m_lastReadError; }

        QString filePath() const override { return m_path; }

    private:
        // A missing file (or directory) is an empty one; any other failure leaves `p` empty
        // and is returned, so that no write goes on from a file that was not read. A file
        // that has not changed since it was last read or written is not read again.
        int load(Parsed& p)
        {
            if (m_kept && trustedStamp(m_path) == m_keptStamp) {
                m_lastReadError = ErrNone;
                p = *m_kept;
                return ErrNone;
            }
            m_kept.reset();
            const std::optional<FileStamp> stamp = trustedStamp(m_path);
            QByteArray content;
            int err = m_files->readAll(m_path, content);
            if (err == ErrFileNotFound || err == ErrPathNotFound)
                err = ErrNone;
            m_lastReadError = err;
            p = parse(err == ErrNone ? content : QByteArray());
            // Kept only when the file was the same before and after the reading.
            if (err == ErrNone && stamp && trustedStamp(m_path) == stamp)
                keep(p, *stamp);
            return err;
        }

        void keep(const Parsed& p, const FileStamp& stamp)
        {
            m_kept = p;
            m_keptStamp = stamp;
        }

        int store(const Parsed& p)
        {
            QByteArray out;
            for (qsizetype i = 0; i < p.lines.size(); ++i) {
                out += p.lines[i].raw;
                if (i + 1 < p.lines.size() || p.endsWithEol || p.lines[i].kind != Line::Kind::Other)
                    out += p.eol;
            }
            // The settings name the user's archive and client directories.
            m_kept.reset();
            if (int err = makePrivateDirectories(*m_files, QFileInfo(m_path).absolutePath()))
                return err;
            const QByteArray bytes = fromUtf8Text(out, p.encoding);
            if (int err = m_files->writeAtomic(m_path, bytes))
                return err;
            // What the next reading would find, as it would parse it.
            if (const std::optional<FileStamp> stamp = trustedStamp(m_path))
                keep(parse(bytes), *stamp);
            return ErrNone;
        }

        QString m_path;
        std::unique_ptr<FileSystem> m_files;
        int m_lastReadError = ErrNone;
        std::optional<Parsed> m_kept;
        FileStamp m_keptStamp;
    };

} // namespace

std::unique_ptr<ProfileStore> createProfileFile(const QString& path)
{
    return std::make_unique<ProfileFile>(path);
}

SectionNameProblem sectionNameProblem(const QString& name)
{
    if (name.isEmpty())
        return SectionNameProblem::Empty;
    // The reader ends a section's name at its first "]" and trims blanks around it.
    if (name.contains(QLatin1Char(']')))
        return SectionNameProblem::ClosingBracket;
    if (name.trimmed() != name)
        return SectionNameProblem::OuterBlank;
    // A line end would split the line; other control characters, and halves of a
    // character that UTF-8 cannot hold, would not read back as they were typed. An
    // invisible U+FEFF in front would make a second screen name that looks like the first.
    const bool unprintable = name.startsWith(QChar(0xfeff))
        || std::any_of(name.cbegin(), name.cend(),
            [](QChar c) { return c.category() == QChar::Other_Control; });
    if (unprintable || QString::fromUtf8(name.toUtf8()) != name)
        return SectionNameProblem::ControlCharacter;
    return SectionNameProblem::None;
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
