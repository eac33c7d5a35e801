#pragma once

#include "ForwardingFiles.h"

#include <QStringList>

namespace platform {

// Test double for crash tests: passes every call to a real file layer and "kills the
// program" (throws Killed) at the Nth kill point. Each call that changes the disk is a
// kill point just before it; the writes are also kill points halfway, with half their
// bytes on the disk (a torn write), and an atomic replacement leaves its temporary
// file behind, as a crash in the middle of it does. Counting with `killAt` 0 gives the
// number of kill points of a sequence; a sweep then kills at each one in turn.
class KillingFileSystem : public ForwardingFileSystem {
public:
    struct Killed { };

    explicit KillingFileSystem(FileSystem& real)
        : ForwardingFileSystem(real)
    {
    }

    int killAt = 0; // 0: never
    int points = 0; // kill points passed so far
    // The call of each kill point passed, as "op path", for the tests' messages.
    QStringList calls;

    // Counts one kill point, and kills there when it is the chosen one.
    void point(const char* op, const QString& path);
    // Counts the kill point halfway through a write; true when it is the chosen one.
    // The caller then puts half the bytes on the disk and calls die().
    bool halfway(const char* op, const QString& path);
    [[noreturn]] void die() { throw Killed {}; }

    int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) override;
    int writeAtomic(const QString& path, const QByteArray& bytes) override;
    int append(const QString& path, const QByteArray& bytes) override;
    int rename(const QString& from, const QString& to) override;
    int renameInBatch(const QString& from, const QString& to) override;
    int syncDirectory(const QString& directory) override;
    int remove(const QString& path) override;
    int copy(const QString& from, const QString& to) override;
    int makeDirectory(const QString& path) override;
};

} // namespace platform
