#pragma once

#include "ForwardingFiles.h"

#include <QVector>

namespace platform {

// Test double: passes every call to a real file layer, except those that match a
// rule, which fail with the rule's error number. A rule can fail the Nth matching
// call only, or every call from then on.
class FaultyFileSystem : public ForwardingFileSystem {
public:
    enum class Op {
        Open,
        ReadAll,
        WriteAtomic,
        Append,
        Rename,
        Remove,
        Copy,
        Exists,
        Info,
        List,
        ListDirectories,
        MakeDirectory,
        Write,
        Close,
        SyncDirectory,
        Flush,
        Truncate,
        Size
    };

    struct Rule {
        Op op;
        int error;
        QString pathContains; // empty: any path
        int nth = 1; // the first matching call that fails, from 1
        bool persistent = true; // false: only the nth call fails
        int seen = 0;
    };

    explicit FaultyFileSystem(FileSystem& real)
        : ForwardingFileSystem(real)
    {
    }

    void fail(Op op, int error, const QString& pathContains = QString(), int nth = 1,
        bool persistent = true)
    {
        m_rules.append(Rule { op, error, pathContains, nth, persistent, 0 });
    }
    void clearRules() { m_rules.clear(); }
    // Every call in order, as "Op path", for tests that check what was done.
    QStringList calls;

    int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) override;
    int readAll(const QString& path, QByteArray& bytes) override;
    int writeAtomic(const QString& path, const QByteArray& bytes) override;
    int append(const QString& path, const QByteArray& bytes) override;
    int rename(const QString& from, const QString& to) override;
    int renameInBatch(const QString& from, const QString& to) override;
    int syncDirectory(const QString& directory) override;
    int remove(const QString& path) override;
    int copy(const QString& from, const QString& to) override;
    int exists(const QString& path, bool& found) override;
    int info(const QString& path, FileInfo& info) override;
    int list(const QString& directory, const QString& pattern, QStringList& names) override;
    int listDirectories(const QString& directory, QStringList& names) override;
    int makeDirectory(const QString& path) override;

    // Used by the files this layer opens.
    int check(Op op, const QString& path);

private:
    QVector<Rule> m_rules;
};

} // namespace platform
