// The crash harness: a child process runs the controller's logic over a generated tree and is
// killed at a step chosen by the seed; fresh processes then run it again until nothing changes,
// and the parent checks that no file was lost, duplicated or left astray.
//
//   quorvel_crash_harness soak [--seeds N] [--first S]   the seeds S … S+N-1; exit 1 on any finding
//   quorvel_crash_harness run <folder> <seed> <step>      one child run (step 0: no kill)
//   quorvel_crash_harness generate <folder> <seed>         the seed's tree, to look at a failing seed

#include "ControllerRun.h"
#include "CrashScenario.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

namespace quorvel::crash {
namespace {

// A seed whose eighth recovery run still reports changed counts as unsettled.
constexpr int maximumRecoveryRuns = 8;

struct ChildResult
{
    bool killed = false;
    int exitCode = -1;
    qint64 steps = 0;
    QString blockingMessage;
};

// Starts this same executable in its "run" mode, so that the child has its own process state and
// only the folder carries anything over from one run to the next. The result comes back on two
// channels: the exit code holds the Outcome, and standard output holds the step count. Standard
// error is forwarded, which keeps the child's messages out of the parsed text.
ChildResult runChild(const QString& folder, quint64 seed, qint64 step)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("run"), folder, QString::number(seed), QString::number(step)});
    child.waitForFinished(120000);
    ChildResult result;
    // QProcess reports CrashExit for a process ended by a signal. A child that returns a nonzero
    // Outcome exits normally and is not counted as killed.
    result.killed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    // A line such as "steps=42" gives 42. A child killed part way never reaches the print in
    // main(), so its steps stay 0.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("steps="))
            result.steps = line.mid(6).toLongLong();
        else if (line.startsWith("blocked="))
            result.blockingMessage = QString::fromUtf8(line.mid(8));
    }
    return result;
}

// Sums over the seeds of one soak. The exit code of the soak depends on failingSeeds alone; the
// counters are for the report.
struct Totals
{
    int seeds = 0;
    int killed = 0;
    qint64 files = 0;
    int lost = 0;
    int duplicated = 0;
    int misplaced = 0;
    int unmarked = 0;
    int misrecorded = 0;
    int unreadableMetadata = 0;
    int blocked = 0;
    int blockedByTheCrash = 0; // blocked although no user folder stood in the way
    QHash<QString, int> blockingMessages;
    int unsettled = 0;
    int failedRuns = 0;
    QStringList failingSeeds;
};

// Generates the seed's tree twice: one copy is run to its end to learn the number of steps, the
// other is killed at one of them and then recovered. The copies must come from the same seed, or
// the step count would say nothing about the second run.
void soakOne(quint64 seed, Totals& totals, QTextStream& out)
{
    ++totals.seeds;
    QTemporaryDir work;
    // To look at what a failing seed left behind.
    if (qEnvironmentVariableIsSet("QUORVEL_CRASH_KEEP_WORK")) {
        work.setAutoRemove(false);
        out << "seed " << seed << ": work folder " << work.path() << "\n";
    }
    // How many steps the seed's run takes, on an identical tree.
    const QString counting = work.path() + QStringLiteral("/counting");
    CrashScenario(counting, seed).generate();
    const ChildResult dry = runChild(counting, seed, 0);
    // Zero steps must be turned away here, because the count is the divisor when the kill step is
    // drawn below.
    if (dry.killed || dry.steps <= 0) {
        ++totals.failedRuns;
        totals.failingSeeds << QString::number(seed);
        out << "seed " << seed << ": the uninterrupted run failed (exit " << dry.exitCode << ")\n";
        return;
    }

    const QString folder = work.path() + QStringLiteral("/run");
    CrashScenario scenario(folder, seed);
    scenario.generate();
    // Seeded from the seed itself, so a failing seed draws the same number again when it is rerun.
    std::mt19937_64 random(seed ^ 0x5bd1e995ULL);
    // The remainder lies between 0 and dry.steps - 1, and adding 1 keeps the result away from 0,
    // which would mean no kill. With 12 steps and a draw of 29, the remainder is 5 and the child
    // is killed at step 6.
    const qint64 killAt = 1 + qint64(random() % quint64(dry.steps));
    const ChildResult crashed = runChild(folder, seed, killAt);
    if (crashed.killed)
        ++totals.killed;
    QString blockingMessage = crashed.blockingMessage;

    bool settled = false;
    bool failed = false;
    // Only changed leads to another run. Blocked ends the loop because the pause is persisted and
    // a further run would return at once. A failed run also sets settled, so that after the loop
    // an unset settled means just one thing: the limit was reached.
    for (int run = 0; run < maximumRecoveryRuns && !settled; ++run) {
        const ChildResult recovery = runChild(folder, seed, 0);
        if (!recovery.blockingMessage.isEmpty())
            blockingMessage = recovery.blockingMessage;
        const auto outcome = ControllerRun::Outcome(recovery.exitCode);
        failed = recovery.killed || outcome == ControllerRun::Outcome::failed;
        settled = failed || outcome == ControllerRun::Outcome::settled || outcome == ControllerRun::Outcome::blocked;
    }

    // This must be the object that generated the tree, since the expected files and the original
    // folder identities live only in its memory.
    const CrashScenario::Findings findings = scenario.check();
    totals.files += findings.files;
    totals.lost += findings.lost;
    totals.duplicated += findings.duplicated;
    totals.misplaced += findings.misplaced;
    totals.unmarked += findings.unmarkedFolders;
    totals.misrecorded += findings.misrecorded;
    totals.unreadableMetadata += findings.metadataLoads ? 0 : 1;
    totals.blocked += findings.blocked ? 1 : 0;
    if (findings.blocked) {
        ++totals.blockingMessages[blockingMessage.isEmpty() ? QStringLiteral("(not seen)") : blockingMessage];
        // A pause is expected when the seed placed a user's folder at a managed folder's
        // destination. Otherwise it is counted apart and printed with the kill step, though it
        // does not by itself make the seed a failing one.
        if (!scenario.hasUserFolderInTheWay()) {
            ++totals.blockedByTheCrash;
            out << "seed " << seed << " (killed at step " << killAt << " of " << dry.steps
                << ") ended blocked with no user folder in the way: " << blockingMessage << "\n";
        }
    }
    totals.unsettled += settled ? 0 : 1;
    totals.failedRuns += failed ? 1 : 0;
    if (!findings.clean() || !settled || failed) {
        totals.failingSeeds << QString::number(seed);
        out << "seed " << seed << " (killed at step " << killAt << " of " << dry.steps
            << "):" << (settled ? "" : " did not settle;") << (failed ? " a recovery run failed;" : "") << "\n";
        for (const QString& detail : findings.details)
            out << "    " << detail << "\n";
    }
}

// Options are read as a name followed by its value, so a name in last place has no effect. With
// --seeds 40 and --first 1 the loop covers seeds 1 to 40.
int soak(const QStringList& arguments)
{
    quint64 first = 1;
    int seeds = 100;
    for (qsizetype index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == QStringLiteral("--seeds"))
            seeds = arguments[index + 1].toInt();
        else if (arguments[index] == QStringLiteral("--first"))
            first = arguments[index + 1].toULongLong();
    }
    QTextStream out(stdout);
    Totals totals;
    for (quint64 seed = first; seed < first + quint64(seeds); ++seed) {
        soakOne(seed, totals, out);
        if (totals.seeds % 100 == 0)
            out << "… " << totals.seeds << " seeds\n" << Qt::flush;
    }
    out << "seeds run: " << totals.seeds << " (" << first << " to " << first + quint64(seeds) - 1 << ")\n"
        << "children killed mid-run: " << totals.killed << "\n"
        << "files checked: " << totals.files << "\n"
        << "files lost: " << totals.lost << "\n"
        << "files duplicated: " << totals.duplicated << "\n"
        << "files misplaced: " << totals.misplaced << "\n"
        << "unmarked or abandoned folders: " << totals.unmarked << "\n"
        << "filed files without exactly one record: " << totals.misrecorded << "\n"
        << "unreadable metadata files: " << totals.unreadableMetadata << "\n"
        << "runs that ended in a blocking pause: " << totals.blocked << " (" << totals.blockedByTheCrash
        << " with no user folder in the way)\n"
        << "seeds that did not settle: " << totals.unsettled << "\n"
        << "failed runs: " << totals.failedRuns << "\n";
    for (auto message = totals.blockingMessages.cbegin(); message != totals.blockingMessages.cend(); ++message)
        out << "    " << message.value() << " × " << message.key() << "\n";
    if (!totals.failingSeeds.isEmpty())
        out << "failing seeds: " << totals.failingSeeds.join(u' ') << "\n";
    return totals.failingSeeds.isEmpty() ? 0 : 1;
}

} // namespace
} // namespace quorvel::crash

int main(int argc, char** argv)
{
    using namespace quorvel::crash;
    // Needed before either mode: runChild() asks it for the executable's path, and the waits in
    // ControllerRun::run() need its event loop.
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 4 && arguments[0] == QStringLiteral("run")) {
        qint64 steps = 0;
        const auto outcome =
            ControllerRun::run(arguments[1], arguments[2].toULongLong(), arguments[3].toLongLong(), &steps);
        // Printed only after the run has returned; soakOne() draws the kill step from this number.
        QTextStream(stdout) << "steps=" << steps << "\n";
        // The Outcome values double as exit codes, and soakOne() casts them back.
        return int(outcome);
    }
    if (arguments.size() == 3 && arguments[0] == QStringLiteral("generate")) {
        CrashScenario(arguments[1], arguments[2].toULongLong()).generate();
        return 0;
    }
    if (!arguments.isEmpty() && arguments[0] == QStringLiteral("soak"))
        return soak(arguments.mid(1));
    QTextStream(stderr) << "usage: quorvel_crash_harness soak [--seeds N] [--first S] | run <folder> <seed> <step>\n";
    return 2;
}
