<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Unknown setting &apos;%1&apos;; the settings are %2.</source>
        <translation>Unknown setting &apos;%1&apos;; the settings are %2.</translation>
    </message>
    <message>
        <source>A setting is &apos;on&apos; or &apos;off&apos;, not &apos;%1&apos;.</source>
        <translation>A setting is &apos;on&apos; or &apos;off&apos;, not &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a Quorvel action URL.</source>
        <translation>&apos;%1&apos; is not a Quorvel action URL.</translation>
    </message>
    <message>
        <source>--display is not accepted with a URL; use its display-id.</source>
        <translation>--display is not accepted with a URL; use its display-id.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Unknown command &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>--%1 is only accepted by %2.</source>
        <translation>--%1 is only accepted by %2.</translation>
    </message>
    <message>
        <source>&apos;quorvel&apos; without a command</source>
        <translation>&apos;quorvel&apos; without a command</translation>
    </message>
    <message>
        <source>--json is not accepted by &apos;quorvel export&apos;.</source>
        <translation>--json is not accepted by &apos;quorvel export&apos;.</translation>
    </message>
    <message>
        <source>--headless and --windowed exclude each other.</source>
        <translation>--headless and --windowed exclude each other.</translation>
    </message>
    <message>
        <source>&apos;quorvel explain&apos; needs the path of an item.</source>
        <translation>&apos;quorvel explain&apos; needs the path of an item.</translation>
    </message>
    <message>
        <source>--folder may be given only once.</source>
        <translation>--folder may be given only once.</translation>
    </message>
    <message>
        <source>--folder needs a folder.</source>
        <translation>--folder needs a folder.</translation>
    </message>
    <message>
        <source>--display may be given only once.</source>
        <translation>--display may be given only once.</translation>
    </message>
    <message>
        <source>--display needs an identifier of letters, digits, &apos;-&apos; and &apos;_&apos;.</source>
        <translation>--display needs an identifier of letters, digits, &apos;-&apos; and &apos;_&apos;.</translation>
    </message>
    <message>
        <source>Usage: quorvel [--headless | --windowed]
       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]
       quorvel pause | resume | status [--json]
       quorvel organize [--deep] [--dry-run] [--yes]
       quorvel explain PATH
       quorvel open-today [--display ID] | quorvel quorvel://open-today-folder[?display-id=ID]
       quorvel history [TEXT] [--outcome all|succeeded|failed] [--category C] [--limit N] [--json]
       quorvel files [TEXT] [--presence current|unavailable|all] [--category C] [--oldest-first]
                     [--limit N] [--json]
       quorvel export csv|json FILE [--outcome O] [--category C]
       quorvel settings [KEY [on|off]] [--json]
       quorvel --version | --help

Quorvel files each finished download in your Downloads folder into a folder for the day it arrived.

Commands:
  (none)              run Quorvel for this user with its tray icon (headless without a
                      display); only one instance runs at a time
  --headless          run without any window, printing each status line with its time
  --windowed          show the panel in an ordinary window instead of at the tray icon
  setup               authorise your Downloads folder and start organising it
    --folder DIR        the folder to authorise (default: your XDG download folder);
                        it must be that folder, not your home folder
    --organize-existing also organise the files that are already there
    --launch-at-login   start Quorvel when you log in
  pause               pause automatic organisation (nothing changes when already paused)
  resume              resume automatic organisation (nothing changes when already running)
  status              show the running instance&apos;s state
    --json              as one JSON object
  organize            organise the files already in your Downloads folder, each under the day
                      of its own date, once it is final
    --deep              also the files directly inside its ordinary folders (asks first on a
                        terminal)
    --dry-run           print every move it would make now and change nothing
    --yes               do not ask before a deep run
  explain PATH        say what Quorvel does with an item of your Downloads folder, and why
  open-today          open today&apos;s folder in the file manager, creating it when needed
    --display ID        on that display, where the desktop allows placing the window;
                        elsewhere it is opened the ordinary way
  quorvel://…         the same, as a URL (what the desktop passes when such a URL is opened)
  history [TEXT]      list the newest filing records (50 unless --limit N), optionally only
                      those whose names or paths contain TEXT
  files [TEXT]        list the files of the Downloads index in the same way
  export csv|json FILE  write the filing records to FILE
                      history, files and export read the databases directly, whether or
                      not an instance runs, and never change them (after a crash left a
                      -wal file beside a database, SQLite may add its -shm file to read it)
  settings            list the switches as &apos;KEY: on|off&apos; lines (--json: one object)
    KEY                 only that switch: notifications, delayed-organization,
                        organize-extracted-folders or launch-at-login
    KEY on|off          switch it, in the running instance (which reports it on its status
                        line) or, when none runs, in the preferences for the next start
  -h, --help          show this help
  --version           show the version

setup, pause, resume, status, organize, explain and open-today talk to the running instance
over its control socket in $XDG_RUNTIME_DIR/quorvel; setup, organize and explain run by
themselves when no instance runs, and open-today then becomes the running instance.
The instance lock lies beside the databases, in $XDG_DATA_HOME/com.tessmark.Quorvel.

Text output shows the control characters and bidirectional marks of names escaped, as \n,
\r, \t, \xHH (other C0 controls, DEL) or \uHHHH (C1 controls, U+200E, U+200F, U+202A-U+202E,
U+2066-U+2069, U+061C), and a backslash as \\; --json output carries names unchanged.

Exit codes:
  0  success
  1  failure (the reason is printed)
  2  usage error
  3  no running instance (pause, resume, status)
</source>
        <translation>Usage: quorvel [--headless | --windowed]
       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]
       quorvel pause | resume | status [--json]
       quorvel organize [--deep] [--dry-run] [--yes]
       quorvel explain PATH
       quorvel open-today [--display ID] | quorvel quorvel://open-today-folder[?display-id=ID]
       quorvel history [TEXT] [--outcome all|succeeded|failed] [--category C] [--limit N] [--json]
       quorvel files [TEXT] [--presence current|unavailable|all] [--category C] [--oldest-first]
                     [--limit N] [--json]
       quorvel export csv|json FILE [--outcome O] [--category C]
       quorvel settings [KEY [on|off]] [--json]
       quorvel --version | --help

Quorvel files each finished download in your Downloads folder into a folder for the day it arrived.

Commands:
  (none)              run Quorvel for this user with its tray icon (headless without a
                      display); only one instance runs at a time
  --headless          run without any window, printing each status line with its time
  --windowed          show the panel in an ordinary window instead of at the tray icon
  setup               authorise your Downloads folder and start organising it
    --folder DIR        the folder to authorise (default: your XDG download folder);
                        it must be that folder, not your home folder
    --organize-existing also organise the files that are already there
    --launch-at-login   start Quorvel when you log in
  pause               pause automatic organisation (nothing changes when already paused)
  resume              resume automatic organisation (nothing changes when already running)
  status              show the running instance&apos;s state
    --json              as one JSON object
  organize            organise the files already in your Downloads folder, each under the day
                      of its own date, once it is final
    --deep              also the files directly inside its ordinary folders (asks first on a
                        terminal)
    --dry-run           print every move it would make now and change nothing
    --yes               do not ask before a deep run
  explain PATH        say what Quorvel does with an item of your Downloads folder, and why
  open-today          open today&apos;s folder in the file manager, creating it when needed
    --display ID        on that display, where the desktop allows placing the window;
                        elsewhere it is opened the ordinary way
  quorvel://…         the same, as a URL (what the desktop passes when such a URL is opened)
  history [TEXT]      list the newest filing records (50 unless --limit N), optionally only
                      those whose names or paths contain TEXT
  files [TEXT]        list the files of the Downloads index in the same way
  export csv|json FILE  write the filing records to FILE
                      history, files and export read the databases directly, whether or
                      not an instance runs, and never change them (after a crash left a
                      -wal file beside a database, SQLite may add its -shm file to read it)
  settings            list the switches as &apos;KEY: on|off&apos; lines (--json: one object)
    KEY                 only that switch: notifications, delayed-organization,
                        organize-extracted-folders or launch-at-login
    KEY on|off          switch it, in the running instance (which reports it on its status
                        line) or, when none runs, in the preferences for the next start
  -h, --help          show this help
  --version           show the version

setup, pause, resume, status, organize, explain and open-today talk to the running instance
over its control socket in $XDG_RUNTIME_DIR/quorvel; setup, organize and explain run by
themselves when no instance runs, and open-today then becomes the running instance.
The instance lock lies beside the databases, in $XDG_DATA_HOME/com.tessmark.Quorvel.

Text output shows the control characters and bidirectional marks of names escaped, as \n,
\r, \t, \xHH (other C0 controls, DEL) or \uHHHH (C1 controls, U+200E, U+200F, U+202A-U+202E,
U+2066-U+2069, U+061C), and a backslash as \\; --json output carries names unchanged.

Exit codes:
  0  success
  1  failure (the reason is printed)
  2  usage error
  3  no running instance (pause, resume, status)
</translation>
    </message>
    <message>
        <source>Try &apos;quorvel --help&apos;.</source>
        <translation>Try &apos;quorvel --help&apos;.</translation>
    </message>
    <message>
        <source>No display is available; running headless.</source>
        <translation>No display is available; running headless.</translation>
    </message>
</context>
</TS>
