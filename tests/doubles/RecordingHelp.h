#pragma once

#include "platform/Help.h"

#include <QStringList>

namespace platform {

// The help for tests: records each call as a line ("topic 7", "contents", "search key",
// "quit").
class RecordingHelp : public Help {
public:
    void showTopic(int topic) override { calls.append(QStringLiteral("topic %1").arg(topic)); }
    void showContents() override { calls.append(QStringLiteral("contents")); }
    void searchKeyword(const QString& key) override
    {
        calls.append(QStringLiteral("search ") + key);
    }
    void quit() override { calls.append(QStringLiteral("quit")); }
    QStringList calls;
};

} // namespace platform
