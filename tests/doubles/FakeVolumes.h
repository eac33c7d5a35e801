#pragma once

#include "platform/Volumes.h"

#include <QSet>

namespace platform {

// A fixed list of volumes for tests; roots in `unreadable` fail with `error`.
class FakeVolumes : public Volumes {
public:
    QVector<Volume> mounted() override { return list; }
    int check(const QString& rootPath) override
    {
        ++checks;
        return unreadable.contains(rootPath) ? error : 0;
    }

    QVector<Volume> list { Volume { QStringLiteral("/"), QString() } };
    QSet<QString> unreadable;
    int error = 71;
    int checks = 0;
};

} // namespace platform
