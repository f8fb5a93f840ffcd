/*
 * Answers the control socket's JSON requests by driving one QuorvelController and turning the
 * result into a success or failure object. handle() picks a branch by command name, and the longer
 * commands run in private coroutines. Pause, resume, setup and settings changes are judged by
 * reading the ControllerState back afterwards, so a refusal is answered with the status line as
 * its reason. start() and openToday() share m_startFinished and m_pendingActions: requests to open
 * today's folder wait in the list until the controller's start has finished. handle() does not
 * queue requests itself, so state read before a co_await may have changed after it.
 */
#include "app/QuorvelShellController.h"

#include "app/ControlProtocol.h"
#include "controller/CandidatePipeline.h"
#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QSettings>

#include <QCoroTimer>

#include <algorithm>
#include <utility>

namespace quorvel {

// The organization and application names decide which settings file is opened, so both must be set
// on QCoreApplication before this runs.
QuorvelShellController::QuorvelShellController()
    : m_preferences(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QCoreApplication::organizationName(),
                                                QCoreApplication::applicationName()))
{
    // Only the preferences are supplied; the other dependencies keep their defaults. The
    // controller gets a raw pointer, while m_preferences keeps the ownership.
    QuorvelControllerDependencies dependencies;
    dependencies.preferences = m_preferences.get();
    m_controller = std::make_unique<QuorvelController>(std::move(dependencies));
}

// Takes over a controller that is already built. m_preferences stays null here, so the
// controller's settings are its builder's concern.
QuorvelShellController::QuorvelShellController(std::unique_ptr<QuorvelController> controller)
    : m_controller(std::move(controller))
{
}

// Defaulted here, where QuorvelController and QSettings are complete types; the header only
// declares them, and unique_ptr needs the full type to delete.
QuorvelShellController::~QuorvelShellController() = default;

QCoro::Task<> QuorvelShellController::start()
{
    co_await m_controller->start();
    // Set before the list is emptied and before the next suspension. An open-today request that
    // arrives while the loop below waits therefore opens directly; were the flag set after the
    // loop, that request would land in the emptied list and never be opened.
    m_startFinished = true;
    // The loop runs over a local list, so nothing can change it during the waits. The actions open
    // one after another, in arrival order.
    const QList<QuorvelExternalAction> pending = std::exchange(m_pendingActions, {});
    for (const QuorvelExternalAction& action : pending) {
        auto opening = m_controller->openTodayFolder(action.targetDisplayID());
        co_await opening;
    }
}

// Leaves m_startFinished as it is and performs no pending action; only start() does both.
QCoro::Task<> QuorvelShellController::startForInspection()
{
    co_await m_controller->startForInspection();
}

void QuorvelShellController::stop()
{
    m_controller->stop();
}

std::optional<QString> QuorvelShellController::statusMessage() const
{
    // An empty status line is reported as no message, so callers need not test for an empty
    // string.
    const QString& message = m_controller->state().statusMessage();
    return message.isEmpty() ? std::nullopt : std::optional(message);
}

bool QuorvelShellController::hasFolderAccess() const
{
    return m_controller->state().hasFolderAccess();
}

// Both signals run the same callback without passing on their values, so the callback has to read
// statusMessage() and hasFolderAccess() again. It is not called for the current values. The
// connections end when `context` is destroyed.
void QuorvelShellController::observeStatus(QObject* context, std::function<void()> changed)
{
    const ControllerState* state = &m_controller->state();
    connect(state, &ControllerState::statusMessageChanged, context, changed);
    connect(state, &ControllerState::hasFolderAccessChanged, context, changed);
}

QCoro::Task<QJsonObject> QuorvelShellController::handle(QJsonObject request)
{
    const QString command = ControlProtocol::commandOf(request).value_or(QString());
    // A reference to the live state, not a copy: the reads after a co_await or a setter below see
    // the new values.
    const ControllerState& state = m_controller->state();
    if (command == ControlProtocol::statusCommand) {
        QJsonObject fields = state.toJson();
        // insert() replaces a value already under the same key, so these fields win over any of
        // the same name from toJson().
        fields.insert(QStringLiteral("version"), QStringLiteral(QUORVEL_VERSION));
        fields.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
        fields.insert(ControlProtocol::pendingItemsKey, pendingItems());
        fields.insert(ControlProtocol::canTellOpenFilesKey, m_controller->pipeline().canTellOpenFiles());
        co_return ControlProtocol::success(fields);
    }
    if (command == ControlProtocol::pauseCommand || command == ControlProtocol::resumeCommand) {
        // This flag is both the state to set and the one compared afterwards. Only the resulting
        // state decides the answer, so pausing while already paused is no failure in itself.
        const bool pause = command == ControlProtocol::pauseCommand;
        // Before the stores are open, resuming would be refused as if they had failed.
        co_await m_controller->waitForStores();
        m_controller->setPaused(pause);
        // Resuming is refused while a blocking failure holds; the status line says why.
        if (state.isPaused() != pause)
            co_return ControlProtocol::failure(state.statusMessage());
        co_return ControlProtocol::successWithMessage(state.statusMessage());
    }
    if (command == ControlProtocol::setupCommand) {
        // A missing folder, a value of another type and an empty string are all refused here,
        // before the controller is touched.
        const QJsonValue folder = request.value(ControlProtocol::folderKey);
        if (!folder.isString() || folder.toString().isEmpty())
            co_return ControlProtocol::failure(
                QCoreApplication::translate("QuorvelShellController", "The setup request names no folder."));
        // toBool() gives false for a missing key and for anything that is not a JSON boolean, so
        // an option sent as 1 counts as off.
        auto settingUp = setUp(folder.toString(), request.value(ControlProtocol::organizeExistingKey).toBool(),
                               request.value(ControlProtocol::launchAtLoginKey).toBool());
        co_return co_await std::move(settingUp);
    }
    if (command == ControlProtocol::explainCommand) {
        const QJsonValue path = request.value(ControlProtocol::pathKey);
        if (!path.isString() || path.toString().isEmpty())
            co_return ControlProtocol::failure(
                QCoreApplication::translate("QuorvelShellController", "The explain request names no item."));
        auto explaining = m_controller->explainItem(path.toString());
        const ItemExplanation explanation = co_await std::move(explaining);
        QJsonObject fields = explanation.toJson();
        // Added after toJson(), so the readable text is what stands under the message key.
        fields.insert(ControlProtocol::messageKey, explanation.text());
        co_return ControlProtocol::success(fields);
    }
    if (command == ControlProtocol::organizeCommand) {
        // Flags left out count as false: a bare request organizes the top level for real and
        // answers without waiting for the items to be filed.
        auto organizing = organize(request.value(ControlProtocol::deepKey).toBool(),
                                   request.value(ControlProtocol::dryRunKey).toBool(),
                                   request.value(ControlProtocol::waitKey).toBool());
        co_return co_await std::move(organizing);
    }
    if (command == ControlProtocol::undoCommand) {
        // `command` is its own string, so the request can be moved into the coroutine, which keeps
        // it for as long as it is suspended. Nothing here reads it afterwards.
        auto undoing = undo(std::move(request));
        co_return co_await std::move(undoing);
    }
    if (command == ControlProtocol::settingsCommand) {
        auto changing = changeSetting(std::move(request));
        co_return co_await std::move(changing);
    }
    if (command == ControlProtocol::openTodayCommand) {
        auto opening = openToday(std::move(request));
        co_return co_await opening;
    }
    co_return ControlProtocol::failure(
        QCoreApplication::translate("QuorvelShellController", "Unknown command '%1'.").arg(command));
}

QJsonArray QuorvelShellController::pendingItems() const
{
    QJsonArray items;
    for (const PendingItemReport& report : m_controller->pipeline().pendingItemReports()) {
        // Any origin other than manualExistingFile is reported as "download", so a new origin
        // would appear under that name until it gets its own case.
        items.append(QJsonObject{{QStringLiteral("path"), report.path},
                                 {QStringLiteral("origin"), report.origin == CandidateOrigin::manualExistingFile
                                                                ? QStringLiteral("manual")
                                                                : QStringLiteral("download")},
                                 {QStringLiteral("waitingReason"), report.waitingReason}});
    }
    return items;
}

// Takes a fresh list of reports at each call, which lets organize() poll it. Waiting downloads do
// not count, so they cannot hold up a manual run.
bool QuorvelShellController::hasManualItemsPending() const
{
    const QList<PendingItemReport> reports = m_controller->pipeline().pendingItemReports();
    return std::any_of(reports.cbegin(), reports.cend(), [](const PendingItemReport& report) {
        return report.origin == CandidateOrigin::manualExistingFile;
    });
}

QCoro::Task<QJsonObject> QuorvelShellController::organize(bool deep, bool dryRun, bool waitUntilFiled)
{
    const ExistingFileOrganizationScope scope =
        deep ? ExistingFileOrganizationScope::includingImmediateSubfolders : ExistingFileOrganizationScope::topLevel;
    // A dry run ends inside this block and never reaches organizeExistingFiles(). It answers with
    // the plan twice: as text for reading and as one object per move.
    if (dryRun) {
        auto planning = m_controller->planExistingFiles(scope);
        const auto plan = co_await std::move(planning);
        if (!plan)
            co_return ControlProtocol::failure(plan.error());
        QJsonArray moves;
        for (const PlannedMove& move : plan->moves) {
            // The source and isFolder are present for each move; the keys below are added only
            // when they have a value, so a reader must test for them.
            QJsonObject entry{{QStringLiteral("source"), move.sourcePath}, {QStringLiteral("isFolder"), move.isFolder}};
            if (move.destinationPath)
                entry.insert(QStringLiteral("destination"), *move.destinationPath);
            if (!move.foldersToCreate.isEmpty())
                entry.insert(QStringLiteral("foldersToCreate"), QJsonArray::fromStringList(move.foldersToCreate));
            if (move.waitingReason)
                entry.insert(QStringLiteral("waitingReason"), *move.waitingReason);
            if (move.failure)
                entry.insert(QStringLiteral("failure"), *move.failure);
            moves.append(entry);
        }
        // chopped(1) removes the last character of the plan's text, whatever it is: "a\nb\n"
        // becomes "a\nb". An empty plan gets its own sentence instead.
        const QString text = plan->moves.isEmpty()
                                 ? QCoreApplication::translate("QuorvelShellController", "Nothing would be moved.")
                                 : plan->text().chopped(1);
        co_return ControlProtocol::success({{ControlProtocol::messageKey, text}, {ControlProtocol::movesKey, moves}});
    }

    const ControllerState& state = m_controller->state();
    auto running = m_controller->organizeExistingFiles(scope);
    co_await std::move(running);
    // A run of its own process ends with the process: it waits for the items it handed over.
    // Items still open elsewhere may never become final: after a while the run is left to the
    // next start, which treats them as the baseline again.
    const QDeadlineTimer deadline(std::chrono::minutes(10));
    // The test comes before the sleep, so a run with nothing pending answers at once. Awaiting the
    // timer gives control back to the event loop between checks, which blocking here would not. At
    // 250 ms a round, ten minutes allow about 2400 checks.
    while (waitUntilFiled && hasManualItemsPending() && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    // Asks again instead of testing the deadline, so items that became final during the last sleep
    // still count as a success.
    if (waitUntilFiled && hasManualItemsPending())
        co_return ControlProtocol::failure(
            state.statusMessage() + QCoreApplication::translate("QuorvelShellController",
                                                                "\nSome items were still not final after 10 minutes."));
    co_return ControlProtocol::successWithMessage(state.statusMessage());
}

QCoro::Task<QJsonObject> QuorvelShellController::undo(QJsonObject request)
{
    const bool dryRun = request.value(ControlProtocol::dryRunKey).toBool();
    const QJsonValue recordID = request.value(ControlProtocol::recordIDKey);
    FilingUndoOutcome outcome;
    // A string here selects one record; otherwise the latest filing is undone, with the batch flag
    // passed on to the controller.
    if (recordID.isString()) {
        const QUuid id = QUuid::fromString(recordID.toString());
        // fromString() returns a null UUID for text it cannot parse, so a mistyped ID is refused
        // before any undo begins.
        if (id.isNull())
            co_return ControlProtocol::failure(tr("'%1' is not a record ID.").arg(recordID.toString()));
        auto undoing = m_controller->undo(id, dryRun);
        outcome = co_await std::move(undoing);
    } else {
        auto undoing = m_controller->undoLatest(request.value(ControlProtocol::batchKey).toBool(), dryRun);
        outcome = co_await std::move(undoing);
    }
    // Several items: the summary, then one line each.
    QString text = outcome.message;
    // A single line is left out of the text but still sent under the lines key. With message "A"
    // and lines "x" and "y" the text is "A\nx\ny".
    if (outcome.lines.size() > 1)
        text += u'\n' + outcome.lines.join(u'\n');
    // One restored item is enough for success: an undo that restores 1 of 3 succeeds, and the
    // lines tell what became of each. Dry runs are judged by the same count.
    if (outcome.restored == 0)
        co_return ControlProtocol::failure(text);
    co_return ControlProtocol::success(
        {{ControlProtocol::messageKey, text}, {ControlProtocol::linesKey, QJsonArray::fromStringList(outcome.lines)}});
}

QCoro::Task<QJsonObject> QuorvelShellController::setUp(QString folder, bool organizeExisting, bool launchAtLogin)
{
    const ControllerState& state = m_controller->state();
    co_await m_controller->authorizeDownloadsFolder(folder);
    // Onboarding is completed only once access is held. Both steps are judged by the state they
    // leave behind, and a failure in the second does not withdraw the access given by the first.
    if (!state.hasFolderAccess())
        co_return ControlProtocol::failure(state.statusMessage());
    co_await m_controller->completeOnboarding(organizeExisting, launchAtLogin);
    if (!m_controller->isOnboardingCompleted())
        co_return ControlProtocol::failure(state.statusMessage());
    co_return ControlProtocol::successWithMessage(tr("已授权“下载”文件夹。"));
}

// changeSetting() uses this to check that a change took effect, so a new switch needs a case both
// here and there. Without one here it would read as off.
bool QuorvelShellController::settingValue(SettingSwitch setting) const
{
    const ControllerState& state = m_controller->state();
    switch (setting) {
    case SettingSwitch::notifications:
        return state.notificationsEnabled();
    case SettingSwitch::delayedOrganization:
        return state.delayedOrganizationEnabled();
    case SettingSwitch::organizeExtractedFolders:
        return state.organizeExtractedFoldersEnabled();
    case SettingSwitch::launchAtLogin:
        return state.launchAtLogin();
    }
    return false;
}

QJsonObject QuorvelShellController::settingValues() const
{
    QJsonObject values;
    for (const SettingSwitch setting : allSettingSwitches)
        values.insert(settingSwitchName(setting), settingValue(setting));
    return values;
}

QCoro::Task<QJsonObject> QuorvelShellController::changeSetting(QJsonObject request)
{
    const QJsonValue key = request.value(ControlProtocol::keyKey);
    // A request without a key only lists the current values and changes nothing.
    if (key.isUndefined() || key.isNull())
        co_return ControlProtocol::success({{ControlProtocol::settingsKey, settingValues()}});
    const auto setting = settingSwitch(key.toString());
    const QJsonValue value = request.value(ControlProtocol::valueKey);
    // toString() turns a key of another type into an empty string, so the type is tested as well
    // as the name.
    if (!key.isString() || !setting)
        co_return ControlProtocol::failure(
            QCoreApplication::translate("QuorvelShellController", "Unknown setting; the settings are %1.")
                .arg(settingSwitchNames()));
    // Stricter than the flags of other commands: the string "on" or the number 1 is refused rather
    // than read as off, which would switch the setting the wrong way.
    if (!value.isBool())
        co_return ControlProtocol::failure(
            QCoreApplication::translate("QuorvelShellController", "The settings request gives no on or off value."));

    // A switch already so says nothing; any other change is reported on the status line.
    const ControllerState& state = m_controller->state();
    // Stays empty unless the status line changes while the setter runs; after several changes it
    // holds the last.
    std::optional<QString> reported;
    const QMetaObject::Connection watching =
        connect(&state, &ControllerState::statusMessageChanged, this, [&] { reported = state.statusMessage(); });
    const bool enabled = value.toBool();
    switch (*setting) {
    case SettingSwitch::notifications: {
        auto changing = m_controller->setNotificationsEnabled(enabled);
        co_await std::move(changing);
        break;
    }
    case SettingSwitch::delayedOrganization:
        m_controller->setDelayedOrganizationEnabled(enabled);
        break;
    case SettingSwitch::organizeExtractedFolders:
        m_controller->setOrganizeExtractedFoldersEnabled(enabled);
        break;
    case SettingSwitch::launchAtLogin:
        m_controller->setLaunchAtLogin(enabled);
        break;
    }
    // The lambda writes to a local variable of this coroutine, so the connection must be gone
    // before the frame ends.
    disconnect(watching);
    // The value read back decides, not the setter. If launch-at-login was to go on and still reads
    // false, the answer is a failure with the reported message, or with the current status line
    // when none was reported.
    if (settingValue(*setting) != enabled)
        co_return ControlProtocol::failure(reported.value_or(state.statusMessage()));
    QJsonObject fields{{ControlProtocol::settingsKey, settingValues()}};
    if (reported)
        fields.insert(ControlProtocol::messageKey, *reported);
    co_return ControlProtocol::success(fields);
}

QCoro::Task<QJsonObject> QuorvelShellController::openToday(QJsonObject request)
{
    std::optional<QString> display;
    // A missing or null display means that none was asked for; a value of the wrong type or form
    // is refused rather than ignored.
    if (const QJsonValue value = request.value(ControlProtocol::displayIDKey);
        !value.isUndefined() && !value.isNull()) {
        if (!value.isString() || !QuorvelExternalAction::isValidDisplayID(value.toString()))
            co_return ControlProtocol::failure(QCoreApplication::translate(
                "QuorvelShellController", "The open-today request names an invalid display."));
        display = value.toString();
    }
    const QuorvelExternalAction action = QuorvelExternalAction::openTodayFolder(display);
    if (!m_startFinished) {
        // Repeating a waiting request adds nothing, while requests for two different displays are
        // both kept. Success here means only that the action is waiting; how the opening goes
        // later is not sent to this caller.
        if (!m_pendingActions.contains(action))
            m_pendingActions.append(action);
        co_return ControlProtocol::successWithMessage(QCoreApplication::translate(
            "QuorvelShellController", "Quorvel is starting; today's folder opens once it has started."));
    }
    const ControllerState& state = m_controller->state();
    // An ordinary opening says nothing; anything else is reported on the status line meanwhile.
    std::optional<QString> reported;
    // Connected before the opening begins, so a message set during its first steps is caught too.
    const QMetaObject::Connection watching =
        connect(&state, &ControllerState::statusMessageChanged, this, [&] { reported = state.statusMessage(); });
    auto opening = m_controller->openTodayFolder(action.targetDisplayID());
    const bool opened = co_await opening;
    disconnect(watching);
    // The returned flag decides between failure and success; the status line only supplies the
    // text. An opening that worked but changed the status line succeeds with that message.
    if (!opened)
        co_return ControlProtocol::failure(reported.value_or(state.statusMessage()));
    if (!reported)
        co_return ControlProtocol::success();
    co_return ControlProtocol::successWithMessage(*reported);
}

} // namespace quorvel
