/*
 * Builds the version record from the QUORVEL_VERSION and QUORVEL_BUILD macros on first use,
 * putting unknownText in place of blank ones.
 */
#include "services/QuorvelVersionInfo.h"

namespace quorvel {

namespace {

QString textOrUnknown(const char* text)
{
    const QString value = QString::fromUtf8(text).trimmed();
    return value.isEmpty() ? QuorvelVersionInfo::unknownText : value;
}

} // namespace

const QuorvelVersionInfo& QuorvelVersionInfo::current()
{
    static const QuorvelVersionInfo info{textOrUnknown(QUORVEL_VERSION), textOrUnknown(QUORVEL_BUILD)};
    return info;
}

} // namespace quorvel
