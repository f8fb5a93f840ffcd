// Reading an archive's table of contents with the manifest reader next to `bsdtar -tf` on the same
// file: a zip of 10,000 entries and a zip of 1 GiB. The goal is to stay within 1.5 times bsdtar's
// listing time. The archives are written once, at start, into a temporary folder.
#include "extraction/ArchiveManifestReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// Writes two zips with libarchive, then times ArchiveManifestReader and a spawned bsdtar on each
// of them and prints the quotient of the two times. main() fetches the archives before it
// registers the benchmarks, so writing them is never part of a measurement. The halves meet again
// in RatioReporter, which finds its times by benchmark name, so the names registered in main() and
// those put together in Finalize() must stay the same. The bsdtar figure includes starting the
// process and waiting for its exit.
extern char** environ;

namespace {

using namespace quorvel;

struct ArchiveWriterDeleter
{
    // Runs on each early return of writeZip() too; archive_write_free also closes an archive that
    // is still open.
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};

// A stored (uncompressed) zip, so the file really has the size of its content.
bool writeZip(const QString& path, int entries, qint64 entrySize)
{
    std::unique_ptr<struct archive, ArchiveWriterDeleter> writer(archive_write_new());
    // The format must be set before its option, and both before the file is opened.
    if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_options(writer.get(), "zip:compression=store") != ARCHIVE_OK ||
        archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    const std::string chunk(1 << 20, 'q');
    for (int index = 0; index < entries; ++index) {
        struct archive_entry* entry = archive_entry_new();
        const std::string name = "file " + std::to_string(index) + ".txt";
        archive_entry_set_pathname_utf8(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size has to be known before the header is written, and the data loop below delivers
        // exactly this many bytes.
        archive_entry_set_size(entry, entrySize);
        bool ok = archive_write_header(writer.get(), entry) == ARCHIVE_OK;
        archive_entry_free(entry);
        // A 16-byte entry takes one piece of 16 bytes, a 64 MiB entry 64 full chunks of 1 MiB. A
        // short write clears ok and ends the loop.
        for (qint64 written = 0; ok && written < entrySize;) {
            const auto piece = static_cast<size_t>(std::min<qint64>(entrySize - written, qint64(chunk.size())));
            ok = archive_write_data(writer.get(), chunk.data(), piece) == static_cast<la_ssize_t>(piece);
            written += static_cast<qint64>(piece);
        }
        if (!ok)
            return false;
    }
    // Closed by hand rather than left to the deleter, because closing writes the zip's central
    // directory and the deleter would drop an error from it.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return false;
    // Flushed now, so that write-back of the fresh gibibyte does not run during the measurements.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return synced;
}

struct Archives
{
    QTemporaryDir folder;
    QString manyEntries;
    QString oneGibibyte;

    Archives()
    {
        manyEntries = folder.filePath(QStringLiteral("many-entries.zip"));
        oneGibibyte = folder.filePath(QStringLiteral("one-gibibyte.zip"));
        // 16 entries of 64 MiB (64 << 20 = 67,108,864 bytes) make 1,073,741,824 bytes. The entry
        // counts 10000 and 16 are repeated in main() as the expected counts.
        if (!folder.isValid() || !writeZip(manyEntries, 10000, 16) || !writeZip(oneGibibyte, 16, qint64(64) << 20)) {
            std::fprintf(stderr, "cannot write the benchmark archives\n");
            std::exit(1);
        }
    }
};

const Archives& archives()
{
    // Built on the first call and kept until the program exits, so the temporary folder outlives
    // the benchmarks that read from it.
    static const Archives instance;
    return instance;
}

void readManifest(benchmark::State& state, const QString& path, qsizetype expectedEntries)
{
    for (auto _ : state) {
        const auto manifest = ArchiveManifestReader::read(path);
        // The count is checked in each iteration, so a reader that stops early fails instead of
        // looking fast.
        if (!manifest || manifest->entries().size() != expectedEntries) {
            state.SkipWithError("the manifest could not be read");
            break;
        }
        benchmark::DoNotOptimize(manifest->entries().size());
    }
}

// One `bsdtar -tf` process per iteration, its listing sent to /dev/null.
void listWithBsdtar(benchmark::State& state, const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    char program[] = "bsdtar";
    char option[] = "-tf";
    // posix_spawnp wants pointers to non-const char and a closing null; encoded must stay alive as
    // long as this array is used.
    char* arguments[] = {program, option, const_cast<char*>(encoded.constData()), nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The order matters: after a failed spawn child is still -1, and waitpid(-1) would wait
        // for any child. A child that was killed or exited with a non-zero status counts as a
        // failure.
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("bsdtar failed");
            break;
        }
    }
}

// Prints, after the usual table, how the reader's time compares with bsdtar's on each archive.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Wall time, since bsdtar works in another process whose processor time is not in this
            // one's figures. Failed runs are left out, so they yield no ratio.
            if (!run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        for (const char* archive : {"10000_entries", "1_GiB"}) {
            const auto reader = m_times.find(std::string("manifest_reader/") + archive);
            const auto bsdtar = m_times.find(std::string("bsdtar_tf/") + archive);
            // Both times must be there, as a name filter may have left one out. They share the
            // unit milliseconds, so they can be divided directly.
            if (reader != m_times.end() && bsdtar != m_times.end() && bsdtar->second > 0)
                std::printf("ratio manifest_reader / bsdtar_tf on %s: %.2f (goal: at most 1.50)\n", archive,
                            reader->second / bsdtar->second);
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Archives& files = archives();
    // The lambdas capture files by reference, which holds because the benchmarks run before main()
    // returns.
    benchmark::RegisterBenchmark("manifest_reader/10000_entries", [&](benchmark::State& state) {
        readManifest(state, files.manyEntries, 10000);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bsdtar_tf/10000_entries", [&](benchmark::State& state) {
        listWithBsdtar(state, files.manyEntries);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("manifest_reader/1_GiB", [&](benchmark::State& state) {
        readManifest(state, files.oneGibibyte, 16);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bsdtar_tf/1_GiB", [&](benchmark::State& state) {
        listWithBsdtar(state, files.oneGibibyte);
    })->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
