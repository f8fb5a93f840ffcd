#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel::test {

// Runs one test of this very test program in a fresh process and collects what it reported.
// What is decided by a process's first query (caches, for one) is only visible that way. The
// child test is a helper that skips itself unless it runs as such a child (isChildRun()).
class ChildTestRun
{
public:
    // Runs in the child between fork and exec: async-signal-safe calls only. It ends the child
    // with `unavailableExitCode` when the system cannot provide what the test needs.
    using ChildSetup = std::function<void()>;
    static constexpr int unavailableExitCode = 77;

    ChildTestRun(const QString& testName, const QHash<QString, QString>& environment, const ChildSetup& setup = {});

    // The child ran exactly the one test, and it passed.
    [[nodiscard]] bool passed() const;
    // The child setup found the system unable to run the test.
    [[nodiscard]] bool wasUnavailable() const { return m_exitCode == unavailableExitCode; }
    // Values the child reported under `key`, in order.
    [[nodiscard]] QStringList reported(const QString& key) const;
    // Everything the child wrote, for failure messages.
    [[nodiscard]] std::string output() const { return m_output.toStdString(); }

private:
    int m_exitCode = -1;
    QByteArray m_output;
};

// In a helper test: true when this process runs as the child for the current test.
[[nodiscard]] bool isChildRun();
// In a helper test: one environment value the parent passed.
[[nodiscard]] QString childParameter(const char* name);
// In a helper test: reports a value to the parent.
void reportToParent(const QString& key, const QString& value);

// A child setup that enters a new user and mount namespace, as root inside it, with every mount
// private, so the child may mount and unmount file systems that nobody else sees.
[[nodiscard]] ChildTestRun::ChildSetup privateMountNamespace();

} // namespace quorvel::test
