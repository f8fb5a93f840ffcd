#pragma once

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// The language of the control socket: JSON lines, one request object per line answered by one
// response object per line, in order.
//
//   {"command":"status"}                                   → {"ok":true, …the published state…}
//   {"command":"pause"} / {"command":"resume"}             → {"ok":true,"message":"…"} (they set the
//                                                            state; asking for the current one changes nothing)
//   {"command":"setup","folder":"/home/u/Downloads",
//    "organizeExisting":false,"launchAtLogin":false}       → {"ok":true,"message":"…"}
//   {"command":"explain","path":"/home/u/Downloads/a.zip"} → {"ok":true,"message":"…", …the explanation…}
//   {"command":"organize","deep":false,"dryRun":true}    → {"ok":true,"message":"…","moves":[…]} ("wait":true:
//                                                            answer once the run's items are filed or gone)
//   {"command":"undo","recordID":"…"|"batch":true,
//    "dryRun":false}                                       → {"ok":true,"message":"…","lines":[…]} (neither key:
//                                                            the latest filing; ok false when nothing went back)
//   {"command":"open-today","displayID":"DP-1"}           → {"ok":true,"message":"…"} (displayID optional;
//                                                            before start-up the opening waits for it)
//   {"command":"settings"}                                 → {"ok":true,"settings":{"notifications":false,…}}
//   {"command":"settings","key":"delayed-organization",
//    "value":true}                                         → {"ok":true,"message":"…","settings":{…}} (no
//                                                            message when the switch was already so)
//   anything that fails                                    → {"ok":false,"error":"…"}
namespace quorvel::ControlProtocol {

// A request line longer than this closes the connection.
inline constexpr qsizetype maximumRequestBytes = 64 * 1024;
// The client gives up on a response longer than this.
inline constexpr qsizetype maximumResponseBytes = 16 * 1024 * 1024;

inline constexpr QLatin1StringView commandKey("command");
inline constexpr QLatin1StringView okKey("ok");
inline constexpr QLatin1StringView errorKey("error");
inline constexpr QLatin1StringView messageKey("message");

inline constexpr QLatin1StringView statusCommand("status");
inline constexpr QLatin1StringView pauseCommand("pause");
inline constexpr QLatin1StringView resumeCommand("resume");
inline constexpr QLatin1StringView setupCommand("setup");
inline constexpr QLatin1StringView explainCommand("explain");
inline constexpr QLatin1StringView organizeCommand("organize");
inline constexpr QLatin1StringView undoCommand("undo");

inline constexpr QLatin1StringView folderKey("folder");
inline constexpr QLatin1StringView organizeExistingKey("organizeExisting");
inline constexpr QLatin1StringView launchAtLoginKey("launchAtLogin");
inline constexpr QLatin1StringView pathKey("path");
inline constexpr QLatin1StringView deepKey("deep");
inline constexpr QLatin1StringView dryRunKey("dryRun");
inline constexpr QLatin1StringView waitKey("wait");
inline constexpr QLatin1StringView movesKey("moves");
inline constexpr QLatin1StringView recordIDKey("recordID");
inline constexpr QLatin1StringView batchKey("batch");
inline constexpr QLatin1StringView linesKey("lines");
inline constexpr QLatin1StringView pendingItemsKey("pendingItems");
inline constexpr QLatin1StringView canTellOpenFilesKey("canTellOpenFiles");
inline constexpr QLatin1StringView openTodayCommand("open-today");
inline constexpr QLatin1StringView displayIDKey("displayID");
inline constexpr QLatin1StringView settingsCommand("settings");
inline constexpr QLatin1StringView keyKey("key");
inline constexpr QLatin1StringView valueKey("value");
inline constexpr QLatin1StringView settingsKey("settings");

// {"ok":true} with `fields` added.
[[nodiscard]] QJsonObject success(QJsonObject fields = {});
// {"ok":true,"message":message}.
[[nodiscard]] QJsonObject successWithMessage(const QString& message);
// {"ok":false,"error":message}.
[[nodiscard]] QJsonObject failure(const QString& message);

// The request's command text; none when the request has no text under "command".
[[nodiscard]] std::optional<QString> commandOf(const QJsonObject& request);

// One compact line of JSON ending in "\n".
[[nodiscard]] QByteArray encodeLine(const QJsonObject& message);
// The object of one line (without its "\n"); none when it is not a JSON object.
[[nodiscard]] std::optional<QJsonObject> decodeLine(const QByteArray& line);

} // namespace quorvel::ControlProtocol
