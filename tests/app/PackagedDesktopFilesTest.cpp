#include "services/AutostartDesktopEntry.h"
#include "services/DesktopEntry.h"
#include "services/LoginItemService.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Where the package installs the program, and so what an installed program's login entry starts.
const QString installedProgram = u"/usr/bin/quorvel"_s;

QByteArray packagingFile(const QString& name)
{
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read packaging/" << name.toStdString();
    return file.readAll();
}

struct Metainfo
{
    QString id;
    QString launchable;
    QString newestRelease;
};

Metainfo readMetainfo(const QByteArray& contents)
{
    Metainfo metainfo;
    QXmlStreamReader reader(contents);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        if (name == "id"_L1 && metainfo.id.isEmpty())
            metainfo.id = reader.readElementText();
        else if (name == "launchable"_L1)
            metainfo.launchable = reader.readElementText();
        else if (name == "release"_L1 && metainfo.newestRelease.isEmpty())
            metainfo.newestRelease = reader.attributes().value("version"_L1).toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return metainfo;
}

} // namespace

TEST(PackagedDesktopFiles, theMenuEntryAndAnInstalledProgramsLoginEntryStartTheSameProgram)
{
    const auto packaged = DesktopEntry::parse(packagingFile(u"quorvel.desktop"_s), u"quorvel.desktop"_s);
    const auto login = DesktopEntry::parse(AutostartDesktopEntry::contents(installedProgram), u"login"_s);
    ASSERT_TRUE(packaged.has_value());
    ASSERT_TRUE(login.has_value());

    // The menu entry adds only the URL the desktop hands over.
    const QString menuExec = packaged->value(u"Exec"_s).value_or(QString());
    ASSERT_TRUE(menuExec.endsWith(u" %u"_s)) << menuExec.toStdString();
    EXPECT_EQ(menuExec.chopped(3), login->value(u"Exec"_s).value_or(u"(none)"_s));
    for (const QString& key : {u"Type"_s, u"Name"_s, u"Icon"_s, u"Terminal"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(packaged->value(key).has_value());
        EXPECT_EQ(packaged->value(key), login->value(key));
    }
}

TEST(PackagedDesktopFiles, theMetainfoLaunchesTheEntryTheLoginEntryIsNamedAfter)
{
    const Metainfo metainfo = readMetainfo(packagingFile(u"com.tessmark.Quorvel.metainfo.xml"_s));
    const QString entryFileName = QString::fromUtf16(LoginItemService::entryFileName);

    // The package installs the menu entry under the metainfo's id; the login entry takes the same
    // file name so desktops see one application.
    EXPECT_EQ(metainfo.id + u".desktop"_s, entryFileName);
    EXPECT_EQ(metainfo.launchable, entryFileName);
    const auto packaged = DesktopEntry::parse(packagingFile(u"quorvel.desktop"_s), u"quorvel.desktop"_s);
    ASSERT_TRUE(packaged.has_value());
    EXPECT_EQ(packaged->value(u"Icon"_s), metainfo.id);
    // Software centres show the newest release as the installed version.
    EXPECT_EQ(metainfo.newestRelease, QStringLiteral(QUORVEL_VERSION));
}
