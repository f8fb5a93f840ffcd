#pragma once

#include "app/LibraryCommandRequest.h"
#include "app/SettingSwitch.h"

#include <QString>

#include <optional>

namespace quorvel {

// What one invocation of the program asks for, as the command line spelled it.
struct ShellCommand
{
    enum class Verb {
        run,           // become the running instance (with --headless: without any window)
        setup,         // authorise the Downloads folder and finish the first-run choices
        pause,         // stop automatic organisation (stays stopped when already paused)
        resume,        // restart automatic organisation (stays running when already running)
        status,        // print the running instance's state
        explain,       // say what would happen to one item of the Downloads folder, and why
        organize,      // organise the files already in the Downloads folder
        undo,          // take back the latest filing, the latest batch or one filing, in the running instance
        openToday,     // open today's folder in the running instance (becoming it when none runs)
        history,       // list the history from its database, without an instance
        files,         // list the Downloads index from its database, without an instance
        exportHistory, // write the history to a CSV or JSON file, without an instance
        settings,      // list or set the switches, in the running instance or in the preferences
        version,       // print the version
        help,          // print the usage
    };

    Verb verb = Verb::run;
    bool headless = false;
    bool windowed = false;                // run: the panel in an ordinary window
    std::optional<QString> folder;        // setup: as given, not yet resolved
    bool organizeExisting = false;        // setup
    bool launchAtLogin = false;           // setup
    bool json = false;                    // status, history, files, settings
    std::optional<QString> path;          // explain: as given
    bool deep = false;                    // organize: also the files directly inside top-level folders
    bool dryRun = false;                  // organize, undo: list the moves, change nothing
    bool yes = false;                     // organize --deep: confirmed on the command line
    bool undoBatch = false;               // undo --batch: every filing of the latest batch
    std::optional<QString> recordID;      // undo ID: the filing's record, as given
    std::optional<QString> displayID;     // openToday: the display to open on, already validated
    LibraryCommandRequest library;        // history, files, export
    std::optional<SettingSwitch> setting; // settings: the one switch named
    std::optional<bool> settingValue;     // settings: what to set it to; absent: only list

    friend bool operator==(const ShellCommand&, const ShellCommand&) = default;
};

} // namespace quorvel
