#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::test {

// A home of its own for runs of the real quorvel program: HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME
// and XDG_DATA_HOME all point into one temporary folder, which holds a Downloads folder.
class ProgramSandbox
{
public:
    struct Finished
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    ProgramSandbox();

    [[nodiscard]] bool isValid() const { return m_directory.isValid(); }
    [[nodiscard]] QString home() const { return m_home; }
    [[nodiscard]] QString downloads() const { return m_home + QStringLiteral("/Downloads"); }
    [[nodiscard]] QString configHome() const { return m_base + QStringLiteral("/config"); }
    [[nodiscard]] QString dataHome() const { return m_base + QStringLiteral("/data"); }
    [[nodiscard]] QString runtimeFolder() const { return m_base + QStringLiteral("/run/quorvel"); }
    // Where the databases and the instance lock live.
    [[nodiscard]] QString supportFolder() const { return dataHome() + QStringLiteral("/com.tessmark.Quorvel"); }
    [[nodiscard]] QString socketPath() const { return runtimeFolder() + QStringLiteral("/control"); }

    // Adds (or replaces) a variable of the programs' environment.
    void setEnvironmentVariable(const QString& name, const QString& value) { m_extraEnvironment.insert(name, value); }

    // Starts the program and returns at once.
    [[nodiscard]] std::unique_ptr<QProcess> start(const QStringList& arguments) const;
    // Runs the program to its end while this thread's event loop keeps running, so a control server
    // in the test process can answer it.
    [[nodiscard]] Finished run(const QStringList& arguments) const;

private:
    QTemporaryDir m_directory;
    QString m_base;
    QString m_home;
    QProcessEnvironment m_extraEnvironment;
};

// Collects a running program's standard output until `text` appears in it.
bool waitForOutput(QProcess& process, QString& collected, const QString& text);

} // namespace quorvel::test
