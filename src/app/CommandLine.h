#pragma once

#include "app/ShellCommand.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <expected>

namespace quorvel {

// Turns the program's arguments into a ShellCommand. GNU-style options ("--folder DIR",
// "--folder=DIR", "-h"), one verb at most, and options only where their verb accepts them.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    // `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
    // The error is a one-line message for a usage error (exit code 2).
    [[nodiscard]] static std::expected<ShellCommand, QString> parse(const QStringList& arguments);

    [[nodiscard]] static QString helpText();
    [[nodiscard]] static QString versionText();
};

} // namespace quorvel
