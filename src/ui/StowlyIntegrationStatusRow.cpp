/*
 * Turns an availability kind into the title, detail and symbol of a feature row. The constructor
 * and setAvailability run the same three mappings, so a row built with a kind and one switched to
 * it later show the same content. Only the kind is read, and the row does not store it.
 */
#include "ui/StowlyIntegrationStatusRow.h"

namespace quorvel {

// The mappings are static, so they can run here before the base class is constructed.
StowlyIntegrationStatusRow::StowlyIntegrationStatusRow(const StowlyIntegrationAvailability& availability,
                                                       QWidget* parent)
    : StowlyFeatureRow(titleFor(availability.kind), detailFor(availability.kind), symbolFor(availability.kind), parent)
{
}

void StowlyIntegrationStatusRow::setAvailability(const StowlyIntegrationAvailability& availability)
{
    setContent(titleFor(availability.kind), detailFor(availability.kind), symbolFor(availability.kind));
}

QString StowlyIntegrationStatusRow::titleFor(StowlyIntegrationAvailability::Kind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case StowlyIntegrationAvailability::Kind::ready:
        return tr("已连接Stowly");
    case StowlyIntegrationAvailability::Kind::notInstalled:
        return tr("未检测到Stowly");
    case StowlyIntegrationAvailability::Kind::updateRequired:
        return tr("Stowly需要更新");
    }
    return {};
}

QString StowlyIntegrationStatusRow::detailFor(StowlyIntegrationAvailability::Kind kind)
{
    switch (kind) {
    case StowlyIntegrationAvailability::Kind::ready:
        return tr("连接正常，可从今日下载、下载文件和整理记录直接暂存文件。");
    case StowlyIntegrationAvailability::Kind::notInstalled:
        return tr("安装兼容版本后，可从 Quorvel 的文件条目直接暂存内容。");
    case StowlyIntegrationAvailability::Kind::updateRequired:
        return tr("当前版本无法接收 Quorvel 发送的文件，请先更新。");
    }
    return {};
}

QString StowlyIntegrationStatusRow::symbolFor(StowlyIntegrationAvailability::Kind kind)
{
    // A name from here gets a themed icon only if SymbolIcons lists it: updateRequired gives
    // "arrow.down.app", which maps to "system-software-update".
    switch (kind) {
    case StowlyIntegrationAvailability::Kind::ready:
        return QStringLiteral("checkmark.circle.fill");
    case StowlyIntegrationAvailability::Kind::notInstalled:
        return QStringLiteral("app.badge");
    case StowlyIntegrationAvailability::Kind::updateRequired:
        return QStringLiteral("arrow.down.app");
    }
    return {};
}

} // namespace quorvel
