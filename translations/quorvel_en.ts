<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppcastReader</name>
    <message>
        <source>更新信息不是有效的 XML（第 %1 行：%2）</source>
        <translation>The update information is not valid XML (line %1: %2)</translation>
    </message>
    <message>
        <source>更新信息是空的</source>
        <translation>The update information is empty</translation>
    </message>
    <message>
        <source>更新信息不是 RSS 订阅（根元素是 &lt;%1&gt;）</source>
        <translation>The update information is not an RSS feed (its root element is &lt;%1&gt;)</translation>
    </message>
    <message>
        <source>更新信息缺少 &lt;channel&gt; 元素</source>
        <translation>The update information has no &lt;channel&gt; element</translation>
    </message>
    <message>
        <source>更新信息中没有可用的版本（每个条目都缺少版本号或下载页面）</source>
        <translation>The update information lists no usable version (every item lacks a version or a download page)</translation>
    </message>
</context>
<context>
    <name>ArchiveDay</name>
    <message>
        <source>Expected a valid calendar date encoded as YYYY-MM-DD.</source>
        <translation>Expected a valid calendar date encoded as YYYY-MM-DD.</translation>
    </message>
</context>
<context>
    <name>ArchiveEngine</name>
    <message>
        <source>目标路径无效。</source>
        <translation>Invalid destination path.</translation>
    </message>
    <message>
        <source>已移动，但无法将目标目录写入磁盘：</source>
        <translation>Moved, but the destination folder could not be written to disk: </translation>
    </message>
    <message>
        <source>来源文件不在“下载”目录顶层或下一层安全路径中。</source>
        <translation>The source is not at a safe path in the top level of the Downloads folder or one level below.</translation>
    </message>
</context>
<context>
    <name>ArchiveEngineError</name>
    <message>
        <source>迁移目标不是文件夹：</source>
        <translation>The move destination is not a folder: </translation>
    </message>
    <message>
        <source>目标目录的文件系统身份已变化：</source>
        <translation>The destination folder’s file system identity has changed: </translation>
    </message>
    <message>
        <source>无法验证目录的文件系统身份：</source>
        <translation>Cannot verify the folder’s file system identity: </translation>
    </message>
    <message>
        <source>迁移来源不是受管理目录：</source>
        <translation>The move source is not a managed folder: </translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化：</source>
        <translation>The managed folder’s file system identity has changed: </translation>
    </message>
    <message>
        <source>文件仍被其他进程占用：</source>
        <translation>The file is still in use by another process: </translation>
    </message>
    <message>
        <source>迁移目标路径不再安全：</source>
        <translation>The move destination path is no longer safe: </translation>
    </message>
    <message>
        <source>目录迁移已暂停。</source>
        <translation>Folder move paused.</translation>
    </message>
</context>
<context>
    <name>ArchiveManifestError</name>
    <message>
        <source>无法完整读取压缩包目录清单，未移动文件夹。</source>
        <translation>Cannot read the archive’s full list of contents; the folder was not moved.</translation>
    </message>
    <message>
        <source>压缩包或文件夹包含无法安全核对的加密、链接或路径，未移动文件夹。</source>
        <translation>The archive or folder contains encryption, links or paths that cannot be checked safely; the folder was not moved.</translation>
    </message>
    <message>
        <source>文件夹或压缩包超过自动检查上限，未移动文件夹。</source>
        <translation>The folder or archive exceeds the automatic check limits; the folder was not moved.</translation>
    </message>
    <message>
        <source>文件夹或对应压缩包仍在变化或被占用，稍后重试。</source>
        <translation>The folder or its archive is still changing or in use; will try again later.</translation>
    </message>
</context>
<context>
    <name>ArchiveTargetInspection</name>
    <message>
        <source>无法准备目标日期目录。</source>
        <translation>Cannot prepare the destination day folder.</translation>
    </message>
</context>
<context>
    <name>ArchiveTargetOwnershipPolicy</name>
    <message>
        <source>目标目录属于另一个日期，已拒绝移动。</source>
        <translation>The destination folder belongs to another date; the move was refused.</translation>
    </message>
    <message>
        <source>同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。</source>
        <translation>Another managed folder or an unfinished move exists for this date; the record was not overwritten.</translation>
    </message>
    <message>
        <source>目标日期目录的所有权标记与受管理记录不一致。</source>
        <translation>The destination day folder’s ownership marker does not match the managed record.</translation>
    </message>
</context>
<context>
    <name>BatchNotificationError</name>
    <message>
        <source>Notification counts cannot be negative.</source>
        <translation>Notification counts cannot be negative.</translation>
    </message>
</context>
<context>
    <name>BatchNotificationService</name>
    <message numerus="yes">
        <source>已整理 %n 个项目。</source>
        <translation>
            <numerusform>Filed %n item.</numerusform>
            <numerusform>Filed %n items.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个项目整理失败，原项目已保留。</source>
        <translation>
            <numerusform>%n item could not be filed and was left in place.</numerusform>
            <numerusform>%n items could not be filed and were left in place.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已整理 %n 个项目，%1 个失败。</source>
        <translation>
            <numerusform>Filed %n item; %1 failed.</numerusform>
            <numerusform>Filed %n items; %1 failed.</numerusform>
        </translation>
    </message>
    <message>
        <source>Quorvel 整理完成</source>
        <translation>Quorvel finished filing</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>BatchStatus</name>
    <message numerus="yes">
        <source>已整理 %n 个项目。</source>
        <translation>
            <numerusform>Filed %n item.</numerusform>
            <numerusform>Filed %n items.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个项目整理失败，原项目已保留。</source>
        <translation>
            <numerusform>%n item could not be filed and was left in place.</numerusform>
            <numerusform>%n items could not be filed and were left in place.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已整理 %n 个项目，%1 个失败。</source>
        <translation>
            <numerusform>Filed %n item; %1 failed.</numerusform>
            <numerusform>Filed %n items; %1 failed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n 个文件进入了已有日期目录；该目录不会自动迁移。</source>
        <translation>
            <numerusform> %n file went into an existing day folder, which is not moved automatically.</numerusform>
            <numerusform> %n files went into an existing day folder, which is not moved automatically.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BigramTokenizer</name>
    <message>
        <source>全文检索不可用。</source>
        <translation>Full-text search is not available.</translation>
    </message>
</context>
<context>
    <name>CandidateWaitingReason</name>
    <message>
        <source>still changing</source>
        <translation>still changing</translation>
    </message>
    <message>
        <source>open by another process</source>
        <translation>open by another process</translation>
    </message>
    <message>
        <source>locked by another process</source>
        <translation>locked by another process</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>not yet onboarded</source>
        <translation>not yet onboarded</translation>
    </message>
    <message>
        <source>no longer a plain file</source>
        <translation>no longer a plain file</translation>
    </message>
    <message>
        <source>being filed</source>
        <translation>being filed</translation>
    </message>
    <message>
        <source>waiting for the browser&apos;s download to finish</source>
        <translation>waiting for the browser&apos;s download to finish</translation>
    </message>
    <message>
        <source>quiet for %1 of %2 s</source>
        <translation>quiet for %1 of %2 s</translation>
    </message>
    <message>
        <source>backing off until %1</source>
        <translation>backing off until %1</translation>
    </message>
</context>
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
        <source>Try &apos;quorvel --help&apos;.</source>
        <translation>Try &apos;quorvel --help&apos;.</translation>
    </message>
    <message>
        <source>No display is available; running headless.</source>
        <translation>No display is available; running headless.</translation>
    </message>
    <message>
        <source>&apos;quorvel undo&apos; takes one of --last, --batch or a record ID.</source>
        <translation>&apos;quorvel undo&apos; takes one of --last, --batch or a record ID.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a record ID (see &apos;quorvel history --json&apos;).</source>
        <translation>&apos;%1&apos; is not a record ID (see &apos;quorvel history --json&apos;).</translation>
    </message>
    <message>
        <source>Usage: quorvel [--headless | --windowed]
       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]
       quorvel pause | resume | status [--json]
       quorvel organize [--deep] [--dry-run] [--yes]
       quorvel explain PATH
       quorvel undo [--last | --batch | ID] [--dry-run]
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
  undo                put a filed item back where it was, under its old name (or a free
                      name like &apos;a (1).pdf&apos; when that is taken); refused when the item changed,
                      is gone or was moved on by a migration
    --last              the latest filing not taken back yet (the default)
    --batch             every filing of the latest batch
    ID                  the filing whose record has this ID (see &apos;history --json&apos;)
    --dry-run           say what would go back where, and change nothing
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

setup, pause, resume, status, organize, explain, undo and open-today talk to the running instance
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
  3  no running instance (pause, resume, status, undo)
</source>
        <translation>Usage: quorvel [--headless | --windowed]
       quorvel setup [--folder DIR] [--organize-existing] [--launch-at-login]
       quorvel pause | resume | status [--json]
       quorvel organize [--deep] [--dry-run] [--yes]
       quorvel explain PATH
       quorvel undo [--last | --batch | ID] [--dry-run]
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
  undo                put a filed item back where it was, under its old name (or a free
                      name like &apos;a (1).pdf&apos; when that is taken); refused when the item changed,
                      is gone or was moved on by a migration
    --last              the latest filing not taken back yet (the default)
    --batch             every filing of the latest batch
    ID                  the filing whose record has this ID (see &apos;history --json&apos;)
    --dry-run           say what would go back where, and change nothing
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

setup, pause, resume, status, organize, explain, undo and open-today talk to the running instance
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
  3  no running instance (pause, resume, status, undo)
</translation>
    </message>
</context>
<context>
    <name>ControlClient</name>
    <message>
        <source>Quorvel is not running. Start it with &apos;quorvel --headless&apos; (or &apos;make run&apos;).</source>
        <translation>Quorvel is not running. Start it with &apos;quorvel --headless&apos; (or &apos;make run&apos;).</translation>
    </message>
    <message>
        <source>The running Quorvel instance closed the connection without answering.</source>
        <translation>The running Quorvel instance closed the connection without answering.</translation>
    </message>
    <message>
        <source>The running Quorvel instance did not answer in time.</source>
        <translation>The running Quorvel instance did not answer in time.</translation>
    </message>
    <message>
        <source>The running Quorvel instance gave an answer that cannot be read.</source>
        <translation>The running Quorvel instance gave an answer that cannot be read.</translation>
    </message>
    <message>
        <source>Cannot talk to the running Quorvel instance: %1</source>
        <translation>Cannot talk to the running Quorvel instance: %1</translation>
    </message>
</context>
<context>
    <name>ControlConnection</name>
    <message>
        <source>A request is one JSON object per line with a text under &quot;command&quot;.</source>
        <translation>A request is one JSON object per line with a text under &quot;command&quot;.</translation>
    </message>
    <message>
        <source>The request failed unexpectedly.</source>
        <translation>The request failed unexpectedly.</translation>
    </message>
    <message>
        <source>A request line may not exceed %1 bytes.</source>
        <translation>A request line may not exceed %1 bytes.</translation>
    </message>
</context>
<context>
    <name>ControlServer</name>
    <message>
        <source>Cannot listen on the control socket %1: %2</source>
        <translation>Cannot listen on the control socket %1: %2</translation>
    </message>
    <message>
        <source>Too many clients are connected to Quorvel (%1); try again in a moment.</source>
        <translation>Too many clients are connected to Quorvel (%1); try again in a moment.</translation>
    </message>
</context>
<context>
    <name>DesktopEntry</name>
    <message>
        <source>the Exec line ends inside an escape</source>
        <translation>the Exec line ends inside an escape</translation>
    </message>
    <message>
        <source>the Exec line has an invalid escape</source>
        <translation>the Exec line has an invalid escape</translation>
    </message>
    <message>
        <source>the Exec line has an unterminated quote</source>
        <translation>the Exec line has an unterminated quote</translation>
    </message>
    <message>
        <source>the desktop entry has no Exec line</source>
        <translation>the desktop entry has no Exec line</translation>
    </message>
    <message>
        <source>the Exec line ends with a lone %</source>
        <translation>the Exec line ends with a lone %</translation>
    </message>
    <message>
        <source>the Exec line has an invalid field code</source>
        <translation>the Exec line has an invalid field code</translation>
    </message>
    <message>
        <source>the Exec line names no program</source>
        <translation>the Exec line names no program</translation>
    </message>
</context>
<context>
    <name>DirectoryEventMonitorError</name>
    <message>
        <source>The monitored URL is not a directory: </source>
        <translation>The monitored URL is not a directory: </translation>
    </message>
    <message>
        <source>Unable to monitor %1: %2</source>
        <translation>Unable to monitor %1: %2</translation>
    </message>
    <message>
        <source>The directory monitor has not been started.</source>
        <translation>The directory monitor has not been started.</translation>
    </message>
    <message>
        <source>The folder “%1” cannot be read: %2</source>
        <translation>The folder “%1” cannot be read: %2</translation>
    </message>
</context>
<context>
    <name>DownloadsBookmarkError</name>
    <message>
        <source>Unable to access the authorized folder at %1.</source>
        <translation>Unable to access the authorized folder at %1.</translation>
    </message>
    <message>
        <source>No Downloads folder authorization has been saved.</source>
        <translation>No Downloads folder authorization has been saved.</translation>
    </message>
    <message>
        <source>Unable to authorize the folder at %1: it is not an accessible folder.</source>
        <translation>Unable to authorize the folder at %1: it is not an accessible folder.</translation>
    </message>
    <message>
        <source>Unable to save the Downloads folder authorization in the preferences.</source>
        <translation>Unable to save the Downloads folder authorization in the preferences.</translation>
    </message>
    <message>
        <source>The saved Downloads folder authorization is unreadable.</source>
        <translation>The saved Downloads folder authorization is unreadable.</translation>
    </message>
    <message>
        <source>The authorized Downloads folder is no longer at %1.</source>
        <translation>The authorized Downloads folder is no longer at %1.</translation>
    </message>
    <message>
        <source>The folder at %1 is not the authorized Downloads folder.</source>
        <translation>The folder at %1 is not the authorized Downloads folder.</translation>
    </message>
</context>
<context>
    <name>DownloadsFileScanner</name>
    <message>
        <source>无法验证文件身份或相对路径。</source>
        <translation>Cannot verify the file’s identity or relative path.</translation>
    </message>
</context>
<context>
    <name>DownloadsFileScannerError</name>
    <message>
        <source>无法递归扫描下载目录：</source>
        <translation>Cannot scan the Downloads folder tree: </translation>
    </message>
    <message>
        <source>下载目录扫描未完成（%1）：</source>
        <translation>The Downloads folder scan did not finish (%1): </translation>
    </message>
</context>
<context>
    <name>DownloadsFolderScanner</name>
    <message>
        <source>无法验证文件身份或相对路径。</source>
        <translation>Cannot verify the file’s identity or relative path.</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexReconciliation</name>
    <message>
        <source>连接已关闭。</source>
        <translation>The connection is closed.</translation>
    </message>
    <message>
        <source>the index has to be filled by a whole-tree pass first</source>
        <translation>the index has to be filled by a whole-tree pass first</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexStore</name>
    <message>
        <source>连接已关闭。</source>
        <translation>The connection is closed.</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexStoreError</name>
    <message>
        <source>无法打开下载文件索引：</source>
        <translation>Cannot open the downloads index: </translation>
    </message>
    <message>
        <source>无法更新下载文件索引：</source>
        <translation>Cannot update the downloads index: </translation>
    </message>
    <message>
        <source>无法准备下载文件索引查询：</source>
        <translation>Cannot prepare the downloads index query: </translation>
    </message>
    <message>
        <source>无法绑定下载文件索引查询：</source>
        <translation>Cannot bind the downloads index query: </translation>
    </message>
    <message>
        <source>无法读取或写入下载文件索引：</source>
        <translation>Cannot read or write the downloads index: </translation>
    </message>
    <message>
        <source>下载文件索引版本 %1 高于当前应用支持的版本。</source>
        <translation>The downloads index is version %1, newer than this version of the app supports.</translation>
    </message>
    <message>
        <source>下载文件索引中包含无法解析的记录。</source>
        <translation>The downloads index contains records that cannot be read.</translation>
    </message>
    <message>
        <source>扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。</source>
        <translation>The same path showed different file details during the scan; the index was kept as it was until the next scan.</translation>
    </message>
</context>
<context>
    <name>DownloadsTreeEventMonitorError</name>
    <message>
        <source>无法创建下载目录递归监听：</source>
        <translation>Cannot create the watch of the Downloads folder tree: </translation>
    </message>
    <message>
        <source>无法启动下载目录递归监听：</source>
        <translation>Cannot start watching the Downloads folder tree: </translation>
    </message>
</context>
<context>
    <name>DurableFile</name>
    <message>
        <source>Cannot write “%1”: %2</source>
        <translation>Cannot write “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot sync folder “%1”: %2</source>
        <translation>Cannot sync folder “%1”: %2</translation>
    </message>
</context>
<context>
    <name>ExistingFileDateResolver</name>
    <message>
        <source>无法读取文件创建日期或修改日期。</source>
        <translation>Cannot read the file’s creation or modification date.</translation>
    </message>
</context>
<context>
    <name>ExistingFilesMovePlan</name>
    <message>
        <source> (creates %1)</source>
        <translation> (creates %1)</translation>
    </message>
    <message>
        <source> [waits: %1]</source>
        <translation> [waits: %1]</translation>
    </message>
    <message>
        <source> [fails: %1]</source>
        <translation> [fails: %1]</translation>
    </message>
</context>
<context>
    <name>FileFinalizationMonitorError</name>
    <message>
        <source>无法监听文件落盘状态：%1（%2）</source>
        <translation>Cannot watch whether the file is completely written: %1 (%2)</translation>
    </message>
    <message>
        <source>只能监听普通文件的落盘状态：</source>
        <translation>Only regular files can be watched until completely written: </translation>
    </message>
</context>
<context>
    <name>FilingReversal</name>
    <message>
        <source>“%1”正被其他程序使用，未撤销整理。</source>
        <translation>“%1” is in use by another program; the filing was not undone.</translation>
    </message>
</context>
<context>
    <name>HeadlessSession</name>
    <message>
        <source>Quorvel %1 is running headless; control socket %2. Stop it with Ctrl+C or SIGTERM.</source>
        <translation>Quorvel %1 is running headless; control socket %2. Stop it with Ctrl+C or SIGTERM.</translation>
    </message>
    <message>
        <source>Stopping.</source>
        <translation>Stopping.</translation>
    </message>
    <message>
        <source>Watching the Downloads folder for new downloads.</source>
        <translation>Watching the Downloads folder for new downloads.</translation>
    </message>
    <message>
        <source>No Downloads folder is authorised yet: run &apos;quorvel setup&apos; to choose it.</source>
        <translation>No Downloads folder is authorised yet: run &apos;quorvel setup&apos; to choose it.</translation>
    </message>
</context>
<context>
    <name>HistoryClassification</name>
    <message>
        <source>文档</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>音频</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>压缩包</source>
        <translation>Archives</translation>
    </message>
    <message>
        <source>磁盘映像</source>
        <translation>Disk images</translation>
    </message>
    <message>
        <source>应用与安装包</source>
        <translation>Apps and installers</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Fonts</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>自动整理</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>手动整理</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>深度整理</source>
        <translation>Deep</translation>
    </message>
    <message>
        <source>目录迁移</source>
        <translation>Folder move</translation>
    </message>
    <message>
        <source>旧版记录</source>
        <translation>Earlier version</translation>
    </message>
    <message>
        <source>整理文件</source>
        <translation>Filing</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>Undo filing</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>连接已关闭。</source>
        <translation>The connection is closed.</translation>
    </message>
    <message>
        <source>无法创建文件夹“%1”。</source>
        <translation>Cannot create the folder “%1”.</translation>
    </message>
    <message>
        <source>无法创建临时导出文件（%1）</source>
        <translation>Cannot create the temporary export file (%1)</translation>
    </message>
    <message>
        <source>无法编码导出内容。</source>
        <translation>Cannot encode the export.</translation>
    </message>
</context>
<context>
    <name>HistoryStoreError</name>
    <message>
        <source>无法打开整理历史数据库：</source>
        <translation>Cannot open the filing history database: </translation>
    </message>
    <message>
        <source>无法更新整理历史数据库：</source>
        <translation>Cannot update the filing history database: </translation>
    </message>
    <message>
        <source>无法准备整理历史查询：</source>
        <translation>Cannot prepare the filing history query: </translation>
    </message>
    <message>
        <source>无法绑定整理历史查询参数：</source>
        <translation>Cannot bind the filing history query: </translation>
    </message>
    <message>
        <source>无法读取或写入整理历史：</source>
        <translation>Cannot read or write the filing history: </translation>
    </message>
    <message>
        <source>整理历史数据库版本 %1 高于当前应用支持的版本。</source>
        <translation>The filing history database is version %1, newer than this version of the app supports.</translation>
    </message>
    <message>
        <source>整理历史中包含无法解析的记录。</source>
        <translation>The filing history contains records that cannot be read.</translation>
    </message>
</context>
<context>
    <name>IndexedFileQuery</name>
    <message>
        <source>下载文件索引不可用。</source>
        <translation>The downloads index is unavailable.</translation>
    </message>
</context>
<context>
    <name>InstanceCommandRunner</name>
    <message>
        <source>Quorvel is starting; run &apos;quorvel setup&apos; again in a moment.</source>
        <translation>Quorvel is starting; run &apos;quorvel setup&apos; again in a moment.</translation>
    </message>
    <message>
        <source>a deep run moves the files inside your folders and needs a confirmation: run it on a terminal, or add --yes</source>
        <translation>a deep run moves the files inside your folders and needs a confirmation: run it on a terminal, or add --yes</translation>
    </message>
    <message>
        <source>deep organisation cancelled; nothing was moved.</source>
        <translation>deep organisation cancelled; nothing was moved.</translation>
    </message>
    <message>
        <source>Quorvel is starting; run the command again in a moment.</source>
        <translation>Quorvel is starting; run the command again in a moment.</translation>
    </message>
    <message>
        <source>note: this system refuses the write-lease probe, so a file still open in another program cannot be told apart from a finished one; only size, time and advisory locks are checked</source>
        <translation>note: this system refuses the write-lease probe, so a file still open in another program cannot be told apart from a finished one; only size, time and advisory locks are checked</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>Quorvel is already running for this user (its claim is held on %1).</source>
        <translation>Quorvel is already running for this user (its claim is held on %1).</translation>
    </message>
    <message>
        <source>Cannot prepare the folders of the instance: %1</source>
        <translation>Cannot prepare the folders of the instance: %1</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>Cannot lock %1: %2</translation>
    </message>
</context>
<context>
    <name>ItemExplainer</name>
    <message>
        <source>no Downloads folder is authorised</source>
        <translation>no Downloads folder is authorised</translation>
    </message>
    <message>
        <source>not directly inside the Downloads folder %1: only items of its top level are filed automatically, and a deep manual run also files the files directly inside its ordinary folders</source>
        <translation>not directly inside the Downloads folder %1: only items of its top level are filed automatically, and a deep manual run also files the files directly inside its ordinary folders</translation>
    </message>
    <message>
        <source>a symbolic link: links are never filed</source>
        <translation>a symbolic link: links are never filed</translation>
    </message>
    <message>
        <source>hidden (its name starts with &quot;.&quot;): hidden items are never filed</source>
        <translation>hidden (its name starts with &quot;.&quot;): hidden items are never filed</translation>
    </message>
    <message>
        <source>not a regular file (a device, socket or pipe): only files and extracted folders are filed</source>
        <translation>not a regular file (a device, socket or pipe): only files and extracted folders are filed</translation>
    </message>
    <message>
        <source>its name ends in the temporary download suffix &quot;%1&quot;: a download in progress is filed once it is renamed to its final name</source>
        <translation>its name ends in the temporary download suffix &quot;%1&quot;: a download in progress is filed once it is renamed to its final name</translation>
    </message>
    <message>
        <source>baseline: it was already in the folder when Quorvel began watching it, so only a manual run (&apos;quorvel organize&apos;) files it, under its own date</source>
        <translation>baseline: it was already in the folder when Quorvel began watching it, so only a manual run (&apos;quorvel organize&apos;) files it, under its own date</translation>
    </message>
    <message>
        <source>no day yet: in delayed mode today&apos;s downloads stay where they are and are filed on a later day</source>
        <translation>no day yet: in delayed mode today&apos;s downloads stay where they are and are filed on a later day</translation>
    </message>
    <message>
        <source>a new download, but filing it into &quot;%1&quot; would be refused now: %2 It stays where it is and is tried again later</source>
        <translation>a new download, but filing it into &quot;%1&quot; would be refused now: %2 It stays where it is and is tried again later</translation>
    </message>
    <message>
        <source>automatic organisation is paused; once resumed it is filed into &quot;%1&quot;</source>
        <translation>automatic organisation is paused; once resumed it is filed into &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a new download: filed into &quot;%1&quot; once it has stayed unchanged for 2 s and no other process holds it</source>
        <translation>a new download: filed into &quot;%1&quot; once it has stayed unchanged for 2 s and no other process holds it</translation>
    </message>
    <message>
        <source>Quorvel&apos;s own day folder for %1: never filed, never entered</source>
        <translation>Quorvel&apos;s own day folder for %1: never filed, never entered</translation>
    </message>
    <message>
        <source>Quorvel&apos;s own month or year folder: never filed, never entered</source>
        <translation>Quorvel&apos;s own month or year folder: never filed, never entered</translation>
    </message>
    <message>
        <source>a folder, and extracted-folder handling is off: folders are never filed; a deep manual run files the files directly inside it</source>
        <translation>a folder, and extracted-folder handling is off: folders are never filed; a deep manual run files the files directly inside it</translation>
    </message>
    <message>
        <source>the Downloads folder cannot be listed: </source>
        <translation>the Downloads folder cannot be listed: </translation>
    </message>
    <message>
        <source>an extracted folder, proven to be exactly the content of the archive &quot;%1&quot;: filed whole once its tree has stayed unchanged for 10 s</source>
        <translation>an extracted folder, proven to be exactly the content of the archive &quot;%1&quot;: filed whole once its tree has stayed unchanged for 10 s</translation>
    </message>
    <message>
        <source>related to an archive by its name but not proven to be exactly its content: left alone, and a deep manual run does not enter it</source>
        <translation>related to an archive by its name but not proven to be exactly its content: left alone, and a deep manual run does not enter it</translation>
    </message>
    <message>
        <source>an ordinary folder that no archive accounts for: never filed; a deep manual run files the files directly inside it</source>
        <translation>an ordinary folder that no archive accounts for: never filed; a deep manual run files the files directly inside it</translation>
    </message>
    <message>
        <source>no longer there: filed on %1</source>
        <translation>no longer there: filed on %1</translation>
    </message>
    <message>
        <source>no longer there; an item of that name is in today&apos;s folder</source>
        <translation>no longer there; an item of that name is in today&apos;s folder</translation>
    </message>
    <message>
        <source>nothing is there</source>
        <translation>nothing is there</translation>
    </message>
</context>
<context>
    <name>LibraryCommandRequest</name>
    <message>
        <source>--%1 may be given only once.</source>
        <translation>--%1 may be given only once.</translation>
    </message>
    <message>
        <source>--%1 is only accepted by &apos;quorvel history&apos;, &apos;quorvel files&apos; or &apos;quorvel export&apos;.</source>
        <translation>--%1 is only accepted by &apos;quorvel history&apos;, &apos;quorvel files&apos; or &apos;quorvel export&apos;.</translation>
    </message>
    <message>
        <source>--%1 is not accepted by this command.</source>
        <translation>--%1 is not accepted by this command.</translation>
    </message>
    <message>
        <source>&apos;quorvel export&apos; needs a format (csv or json) and a file.</source>
        <translation>&apos;quorvel export&apos; needs a format (csv or json) and a file.</translation>
    </message>
    <message>
        <source>Unknown export format &apos;%1&apos;: use csv or json.</source>
        <translation>Unknown export format &apos;%1&apos;: use csv or json.</translation>
    </message>
    <message>
        <source>&apos;quorvel export&apos; needs a file.</source>
        <translation>&apos;quorvel export&apos; needs a file.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;: quote a search text with spaces.</source>
        <translation>Unexpected argument &apos;%1&apos;: quote a search text with spaces.</translation>
    </message>
    <message>
        <source>--limit needs a positive whole number.</source>
        <translation>--limit needs a positive whole number.</translation>
    </message>
    <message>
        <source>Unknown outcome &apos;%1&apos;: use all, succeeded or failed.</source>
        <translation>Unknown outcome &apos;%1&apos;: use all, succeeded or failed.</translation>
    </message>
    <message>
        <source>Unknown category &apos;%1&apos;.</source>
        <translation>Unknown category &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown presence &apos;%1&apos;: use current, unavailable or all.</source>
        <translation>Unknown presence &apos;%1&apos;: use current, unavailable or all.</translation>
    </message>
</context>
<context>
    <name>LibraryCommandRunner</name>
    <message>
        <source>nothing to do.</source>
        <translation>nothing to do.</translation>
    </message>
    <message>
        <source>导出整理记录失败：%1</source>
        <translation>Could not export the filing records: %1</translation>
    </message>
    <message>
        <source>整理历史存储不可用，无法导出。</source>
        <translation>The filing history is unavailable, so nothing can be exported.</translation>
    </message>
    <message>
        <source>正在导出整理记录：%1</source>
        <translation>Exporting filing records: %1</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 条整理记录。</source>
        <translation>
            <numerusform>Exported %n filing record.</numerusform>
            <numerusform>Exported %n filing records.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n records</source>
        <translation>
            <numerusform>%1 of %n record</numerusform>
            <numerusform>%1 of %n records</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files</source>
        <translation>
            <numerusform>%1 of %n file</numerusform>
            <numerusform>%1 of %n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryTexts</name>
    <message>
        <source>下载文件</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>整理记录</source>
        <translation>Filing history</translation>
    </message>
    <message>
        <source>当前文件</source>
        <translation>Current files</translation>
    </message>
    <message>
        <source>已移出或删除</source>
        <translation>Moved or deleted</translation>
    </message>
    <message>
        <source>全部文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>最新修改</source>
        <translation>Newest first</translation>
    </message>
    <message>
        <source>最早修改</source>
        <translation>Oldest first</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>当前存在</source>
        <translation>Present</translation>
    </message>
    <message>
        <source>%1，%2，%3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>整理成功</source>
        <translation>Filed</translation>
    </message>
    <message>
        <source>整理失败</source>
        <translation>Not filed</translation>
    </message>
    <message>
        <source>双击或执行“在访达中显示”可打开文件位置</source>
        <translation>Double-click or choose “Show in file manager” to open the file’s location</translation>
    </message>
    <message>
        <source>双击或执行“在访达中显示”可打开文件所在位置</source>
        <translation>Double-click or choose “Show in file manager” to open the folder containing the file</translation>
    </message>
    <message>
        <source>双击在访达中显示；右键可添加到%1。</source>
        <translation>Double-click to show in the file manager; right-click to add to %1.</translation>
    </message>
    <message>
        <source>只读索引整个下载目录；暂停自动整理不会暂停索引。</source>
        <translation>The whole Downloads folder is indexed read-only; pausing automatic filing does not pause the index.</translation>
    </message>
    <message>
        <source>双击任一记录可在访达中显示文件</source>
        <translation>Double-click a record to show its file in the file manager</translation>
    </message>
    <message>
        <source>在访达中显示</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>添加到Stowly</source>
        <translation>Add to Stowly</translation>
    </message>
    <message>
        <source>双击在访达中显示；右键打开更多操作</source>
        <translation>Double-click to show in the file manager; right-click for more actions</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>Undo filing</translation>
    </message>
</context>
<context>
    <name>LocalMetadataStore</name>
    <message>
        <source>Missing value for key “%1”.</source>
        <translation>Missing value for key “%1”.</translation>
    </message>
    <message>
        <source>Expected a string.</source>
        <translation>Expected a string.</translation>
    </message>
    <message>
        <source>Expected a boolean.</source>
        <translation>Expected a boolean.</translation>
    </message>
    <message>
        <source>Expected a number of seconds.</source>
        <translation>Expected a number of seconds.</translation>
    </message>
    <message>
        <source>Date out of range.</source>
        <translation>Date out of range.</translation>
    </message>
    <message>
        <source>Expected an object.</source>
        <translation>Expected an object.</translation>
    </message>
    <message>
        <source>Managed day folder identity, path, or pending migration is invalid.</source>
        <translation>Managed day folder identity, path, or pending migration is invalid.</translation>
    </message>
    <message>
        <source>Unknown value “%1”.</source>
        <translation>Unknown value “%1”.</translation>
    </message>
    <message>
        <source>Invalid UUID string: </source>
        <translation>Invalid UUID string: </translation>
    </message>
    <message>
        <source>Expected an integer.</source>
        <translation>Expected an integer.</translation>
    </message>
    <message>
        <source>No user data folder is available.</source>
        <translation>No user data folder is available.</translation>
    </message>
    <message>
        <source>Cannot create the folder “%1”: %2</source>
        <translation>Cannot create the folder “%1”: %2</translation>
    </message>
    <message>
        <source>Cannot read “%1”: %2</source>
        <translation>Cannot read “%1”: %2</translation>
    </message>
    <message>
        <source>The metadata file is not valid JSON: %1 at offset %2.</source>
        <translation>The metadata file is not valid JSON: %1 at offset %2.</translation>
    </message>
    <message>
        <source>The metadata file does not hold an object.</source>
        <translation>The metadata file does not hold an object.</translation>
    </message>
    <message>
        <source>Expected an array.</source>
        <translation>Expected an array.</translation>
    </message>
</context>
<context>
    <name>LocalMetadataStoreError</name>
    <message>
        <source>Invalid managed-folder date identifier: </source>
        <translation>Invalid managed-folder date identifier: </translation>
    </message>
    <message>
        <source>Invalid managed-folder relative path: </source>
        <translation>Invalid managed-folder relative path: </translation>
    </message>
    <message>
        <source>Duplicate managed-folder date identifier: </source>
        <translation>Duplicate managed-folder date identifier: </translation>
    </message>
    <message>
        <source>Managed-folder directory identity is invalid.</source>
        <translation>Managed-folder directory identity is invalid.</translation>
    </message>
    <message>
        <source>Managed-folder pending migration is invalid.</source>
        <translation>Managed-folder pending migration is invalid.</translation>
    </message>
</context>
<context>
    <name>LoginItemError</name>
    <message>
        <source>Launch at login is not available: no autostart folder or program path is known.</source>
        <translation>Launch at login is not available: no autostart folder or program path is known.</translation>
    </message>
    <message>
        <source>Unable to write the autostart entry at %1: %2</source>
        <translation>Unable to write the autostart entry at %1: %2</translation>
    </message>
    <message>
        <source>Unable to remove the autostart entry at %1: %2</source>
        <translation>Unable to remove the autostart entry at %1: %2</translation>
    </message>
</context>
<context>
    <name>LoginItemService</name>
    <message>
        <source>cannot create %1</source>
        <translation>cannot create %1</translation>
    </message>
</context>
<context>
    <name>ManagedFolderMigrator</name>
    <message>
        <source>受管理目录的完整日期无效。</source>
        <translation>The managed folder’s full date is invalid.</translation>
    </message>
    <message>
        <source>受管理目录路径无效。</source>
        <translation>The managed folder path is invalid.</translation>
    </message>
    <message>
        <source>目录迁移意图缺少明确的目标存在性预期。</source>
        <translation>The planned folder move does not say whether its destination should exist.</translation>
    </message>
    <message>
        <source>目录迁移已暂停。</source>
        <translation>Folder move paused.</translation>
    </message>
    <message>
        <source>受管理路径不再是目录。</source>
        <translation>The managed path is no longer a folder.</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，已拒绝操作。</source>
        <translation>The managed folder’s file system identity has changed; the operation was refused.</translation>
    </message>
    <message>
        <source>目录迁移意图尚未持久化，已拒绝移动。</source>
        <translation>The planned folder move is not saved yet; the move was refused.</translation>
    </message>
    <message>
        <source>受管理目录缺少可验证的文件系统身份。</source>
        <translation>The managed folder has no verifiable file system identity.</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，已拒绝迁移。</source>
        <translation>The managed folder’s file system identity has changed; the move was refused.</translation>
    </message>
    <message>
        <source>迁移目标在意图保存后发生变化，已拒绝合并。</source>
        <translation>The destination changed after the move was planned; it was not merged.</translation>
    </message>
</context>
<context>
    <name>PrivateDirectory</name>
    <message>
        <source>Cannot create the folder %1: %2</source>
        <translation>Cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Cannot open the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder (a symbolic link is not accepted).</source>
        <translation>%1 is not a folder (a symbolic link is not accepted).</translation>
    </message>
    <message>
        <source>The folder %1 belongs to another user.</source>
        <translation>The folder %1 belongs to another user.</translation>
    </message>
    <message>
        <source>The folder %1 is open to other users; it must have mode 0700.</source>
        <translation>The folder %1 is open to other users; it must have mode 0700.</translation>
    </message>
</context>
<context>
    <name>QuorvelControllerError</name>
    <message>
        <source>授权的文件夹不存在或不再是文件夹。</source>
        <translation>The authorized folder does not exist or is no longer a folder.</translation>
    </message>
    <message>
        <source>已保存的授权不再指向当前用户的“下载”文件夹。</source>
        <translation>The saved authorization no longer points to your Downloads folder.</translation>
    </message>
    <message>
        <source>无法验证迁移后目录的文件系统身份。</source>
        <translation>Cannot verify the file system identity of the moved folder.</translation>
    </message>
</context>
<context>
    <name>QuorvelShellController</name>
    <message>
        <source>The setup request names no folder.</source>
        <translation>The setup request names no folder.</translation>
    </message>
    <message>
        <source>The explain request names no item.</source>
        <translation>The explain request names no item.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Unknown command &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Nothing would be moved.</source>
        <translation>Nothing would be moved.</translation>
    </message>
    <message>
        <source>
Some items were still not final after 10 minutes.</source>
        <translation>
Some items were still not final after 10 minutes.</translation>
    </message>
    <message>
        <source>Unknown setting; the settings are %1.</source>
        <translation>Unknown setting; the settings are %1.</translation>
    </message>
    <message>
        <source>The settings request gives no on or off value.</source>
        <translation>The settings request gives no on or off value.</translation>
    </message>
    <message>
        <source>The open-today request names an invalid display.</source>
        <translation>The open-today request names an invalid display.</translation>
    </message>
    <message>
        <source>Quorvel is starting; today&apos;s folder opens once it has started.</source>
        <translation>Quorvel is starting; today&apos;s folder opens once it has started.</translation>
    </message>
</context>
<context>
    <name>RuntimeFolder</name>
    <message>
        <source>No runtime folder: XDG_RUNTIME_DIR is unset and the system offers none; set XDG_RUNTIME_DIR to an absolute path such as /run/user/%1.</source>
        <translation>No runtime folder: XDG_RUNTIME_DIR is unset and the system offers none; set XDG_RUNTIME_DIR to an absolute path such as /run/user/%1.</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR must be an absolute path, not “%1”; set it to one such as /run/user/%2.</source>
        <translation>XDG_RUNTIME_DIR must be an absolute path, not “%1”; set it to one such as /run/user/%2.</translation>
    </message>
    <message>
        <source>No usable data folder (“%1”): set HOME, or XDG_DATA_HOME to an absolute path.</source>
        <translation>No usable data folder (“%1”): set HOME, or XDG_DATA_HOME to an absolute path.</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1.</source>
        <translation>Cannot create the data folder %1.</translation>
    </message>
</context>
<context>
    <name>ScreenshotTour</name>
    <message>
        <source>目标文件夹中已有同名文件，且无法确认两者相同，已保留原文件。</source>
        <translation>The destination already has a file of that name that may differ, so the original was kept.</translation>
    </message>
    <message>
        <source>无法打开下载文件索引数据库：磁盘 I/O 错误。</source>
        <translation>The Downloads index database could not be opened: disk I/O error.</translation>
    </message>
    <message>
        <source>不存在的文件</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>无法读取整理记录数据库：文件已损坏。</source>
        <translation>The filing history database could not be read: the file is damaged.</translation>
    </message>
</context>
<context>
    <name>SetupFolderChoice</name>
    <message>
        <source>请选择当前用户的“下载”文件夹。</source>
        <translation>Choose your Downloads folder.</translation>
    </message>
    <message>
        <source>No download folder is set for this user. Set XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs, or name the folder with --folder.</source>
        <translation>No download folder is set for this user. Set XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs, or name the folder with --folder.</translation>
    </message>
    <message>
        <source>%1 does not exist or is not a folder.</source>
        <translation>%1 does not exist or is not a folder.</translation>
    </message>
</context>
<context>
    <name>SqliteConnection</name>
    <message>
        <source>数据库文件不存在。</source>
        <translation>The database file does not exist.</translation>
    </message>
</context>
<context>
    <name>SqliteError</name>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>SqliteStatement</name>
    <message>
        <source>statement returned a row</source>
        <translation>statement returned a row</translation>
    </message>
</context>
<context>
    <name>StoredSettingSwitches</name>
    <message>
        <source>The preferences file %1 could not be written.</source>
        <translation>The preferences file %1 could not be written.</translation>
    </message>
</context>
<context>
    <name>StowlyIntegrationContract</name>
    <message>
        <source>the desktop entry cannot be read</source>
        <translation>the desktop entry cannot be read</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 could not be started: %2</translation>
    </message>
</context>
<context>
    <name>quorvel::AppcastFetcher</name>
    <message>
        <source>更新地址无效，只支持 https:// 地址（http:// 仅限本机）</source>
        <translation>Invalid update address: only https:// addresses are supported (http:// only on this computer)</translation>
    </message>
    <message>
        <source>更新服务器返回 HTTP %1</source>
        <translation>The update server returned HTTP %1</translation>
    </message>
    <message>
        <source>更新服务器在 %1 秒内没有响应</source>
        <translation>The update server did not respond within %1 seconds</translation>
    </message>
    <message>
        <source>无法连接更新服务器（%1）</source>
        <translation>Cannot connect to the update server (%1)</translation>
    </message>
    <message>
        <source>更新信息超过 %1 KB，已停止下载</source>
        <translation>The update information is larger than %1 KB; download stopped</translation>
    </message>
</context>
<context>
    <name>quorvel::CandidatePipeline</name>
    <message>
        <source>无法读取“下载”文件夹：</source>
        <translation>Cannot read the Downloads folder: </translation>
    </message>
    <message>
        <source>无法监控“下载”文件夹：</source>
        <translation>Cannot watch the Downloads folder: </translation>
    </message>
    <message>
        <source>文件夹监听已中断，请重新授权：</source>
        <translation>Watching the folder stopped; please authorize it again: </translation>
    </message>
    <message>
        <source>无法确认“%1”已最终落盘，未移动该文件。</source>
        <translation>Cannot confirm that “%1” is completely written; it was not moved.</translation>
    </message>
    <message>
        <source>无法扫描“下载”文件夹，请重新授权：</source>
        <translation>Cannot scan the Downloads folder; please authorize it again: </translation>
    </message>
    <message>
        <source>无法准备目标日期目录。</source>
        <translation>Cannot prepare the destination day folder.</translation>
    </message>
    <message>
        <source>无法写入日期目录所有权标记：</source>
        <translation>Cannot write the day folder’s ownership marker: </translation>
    </message>
    <message>
        <source>无法保存整理记录，自动整理已暂停：</source>
        <translation>Cannot save the filing history; automatic filing is paused: </translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>Cannot save the managed folder information; automatic filing is paused: </translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>Cannot update the managed folder records; automatic filing is paused: </translation>
    </message>
</context>
<context>
    <name>quorvel::CategoryMenuButton</name>
    <message>
        <source>全部类型</source>
        <translation>All types</translation>
    </message>
    <message>
        <source>文件类型</source>
        <translation>File type</translation>
    </message>
</context>
<context>
    <name>quorvel::ControllerState</name>
    <message>
        <source>下载</source>
        <translation>Downloads</translation>
    </message>
</context>
<context>
    <name>quorvel::DeepOrganizationAlert</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>仍要深度整理</source>
        <translation>Organise anyway</translation>
    </message>
    <message>
        <source>深度整理会改变现有文件夹结构</source>
        <translation>Deep organising changes your folder structure</translation>
    </message>
    <message>
        <source>Quorvel 将移动“下载”目录顶层及下一层文件夹中的文件。原有分类和文件夹结构可能被破坏，且无法自动撤销。确认继续吗？</source>
        <translation>Quorvel will move the files at the top of Downloads and in the folders directly inside it. Your existing sorting and folder structure may be lost, and this cannot be undone automatically. Continue?</translation>
    </message>
</context>
<context>
    <name>quorvel::ExistingFilesOrganizer</name>
    <message numerus="yes">
        <source>正在确认 %n 个项目是否已下载或解压完成…</source>
        <translation>
            <numerusform>Checking whether %n item has finished downloading or extracting…</numerusform>
            <numerusform>Checking whether %n items have finished downloading or extracting…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在确认 %n 个文件（含下一层文件夹）是否可安全整理…</source>
        <translation>
            <numerusform>Checking whether %n file (including the next folder level) can be filed safely…</numerusform>
            <numerusform>Checking whether %n files (including the next folder level) can be filed safely…</numerusform>
        </translation>
    </message>
    <message>
        <source>没有需要整理的顶层文件或已识别的解压文件夹。</source>
        <translation>No top-level files or recognized extracted folders to file.</translation>
    </message>
    <message>
        <source>顶层和下一层文件夹中没有需要整理的文件。</source>
        <translation>No files to file at the top level or in the next folder level.</translation>
    </message>
    <message>
        <source>本地记录存储不可用，未移动任何文件。</source>
        <translation>Local records are unavailable; no files were moved.</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>Please authorize the Downloads folder first.</translation>
    </message>
    <message>
        <source>无法读取“下载”文件夹，请重新授权：</source>
        <translation>Cannot read the Downloads folder; please authorize it again: </translation>
    </message>
</context>
<context>
    <name>quorvel::FilingUndo</name>
    <message numerus="yes">
        <source>可以撤销 %n 项整理。</source>
        <translation>
            <numerusform>%n filing can be undone.</numerusform>
            <numerusform>%n filings can be undone.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>可以撤销 %n 项整理，%1 项不能撤销。</source>
        <translation>
            <numerusform>%n filing can be undone; %1 cannot.</numerusform>
            <numerusform>%n filings can be undone; %1 cannot.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未撤销任何整理：%n 项不能撤销。</source>
        <translation>
            <numerusform>Nothing was undone: %n filing cannot be undone.</numerusform>
            <numerusform>Nothing was undone: %n filings cannot be undone.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销 %n 项整理。</source>
        <translation>
            <numerusform>Undid %n filing.</numerusform>
            <numerusform>Undid %n filings.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销 %n 项整理，%1 项未能撤销。</source>
        <translation>
            <numerusform>Undid %n filing; %1 could not be undone.</numerusform>
            <numerusform>Undid %n filings; %1 could not be undone.</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1”已不在整理后的位置，未撤销整理。</source>
        <translation>“%1” is no longer where it was filed; the filing was not undone.</translation>
    </message>
    <message>
        <source>“%1”已不是当初整理的那一项（已被替换），未撤销整理。</source>
        <translation>“%1” is not the item that was filed (it was replaced); the filing was not undone.</translation>
    </message>
    <message>
        <source>“%1”原来所在的文件夹已不存在，未撤销整理。</source>
        <translation>The folder “%1” came from no longer exists; the filing was not undone.</translation>
    </message>
    <message>
        <source>“%1”原来所在的文件夹已变成链接，未撤销整理。</source>
        <translation>The folder “%1” came from has become a link; the filing was not undone.</translation>
    </message>
    <message>
        <source>“%1”未能放回原处，未撤销整理。</source>
        <translation>“%1” could not be put back; the filing was not undone.</translation>
    </message>
    <message>
        <source>本地记录存储不可用，未撤销整理。</source>
        <translation>The local record store is unavailable; the filing was not undone.</translation>
    </message>
    <message>
        <source>“%1”将以“%2”放回“%3”（原名称已被占用）。</source>
        <translation>“%1” would go back to “%3” as “%2” (its old name is taken).</translation>
    </message>
    <message>
        <source>“%1”将放回“%2”。</source>
        <translation>“%1” would go back to “%2”.</translation>
    </message>
    <message>
        <source>“%1”未撤销整理：无法保存撤销信息。</source>
        <translation>“%1” was not put back: what undoing needs could not be saved.</translation>
    </message>
    <message>
        <source>“%1”未能放回原处：%2</source>
        <translation>“%1” could not be put back: %2</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>已撤销整理：原名称“%1”已被占用，已以“%2”放回原处。</source>
        <translation>Filing undone: the name “%1” was taken, so it went back as “%2”.</translation>
    </message>
    <message>
        <source>已撤销整理：“%1”已放回原处。</source>
        <translation>Filing undone: “%1” is back where it was.</translation>
    </message>
    <message>
        <source>无法保存整理记录，自动整理已暂停：%1</source>
        <translation>Cannot save the filing record; automatic filing is paused: %1</translation>
    </message>
    <message>
        <source>“%1”所在的日期目录已被目录迁移移走，未撤销整理。</source>
        <translation>The day folder of “%1” was moved by a folder migration; the filing was not undone.</translation>
    </message>
    <message>
        <source>目录迁移正在进行或尚待完成，暂时不能撤销整理。</source>
        <translation>A folder migration is running or pending; filings cannot be undone right now.</translation>
    </message>
    <message>
        <source>没有可以撤销的整理。</source>
        <translation>There is no filing to undo.</translation>
    </message>
    <message>
        <source>这条记录不是一次成功的整理，不能撤销。</source>
        <translation>This record is not a successful filing and cannot be undone.</translation>
    </message>
    <message>
        <source>这次整理已经撤销过了。</source>
        <translation>This filing has already been undone.</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>Authorise your Downloads folder first.</translation>
    </message>
</context>
<context>
    <name>quorvel::FolderAuthorization</name>
    <message>
        <source>授权 Quorvel 访问“下载”文件夹</source>
        <translation>Allow Quorvel to access the Downloads folder</translation>
    </message>
    <message>
        <source>请选择当前用户的“下载”文件夹。Quorvel 整理顶层文件与已识别的解压文件夹；深度整理仅在你再次确认后处理下一层文件夹中的文件。</source>
        <translation>Choose your Downloads folder. Quorvel files its top-level files and recognized extracted folders; deep filing handles files in the next folder level only after you confirm again.</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>Quorvel 不整理根文件夹 /。</source>
        <translation>Quorvel does not file the root folder /.</translation>
    </message>
    <message>
        <source>Quorvel 不整理主文件夹 %1 本身。</source>
        <translation>Quorvel does not file your home folder %1 itself.</translation>
    </message>
    <message>
        <source>当前用户的“下载”文件夹被设为了它（停用 xdg-user-dirs 时会这样）：请在 ~/.config/user-dirs.dirs 中把 XDG_DOWNLOAD_DIR 设为单独的文件夹，例如 &quot;$HOME/Downloads&quot;，然后重新授权。</source>
        <translation>Your Downloads folder is set to it (this happens when xdg-user-dirs is disabled): set XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs to a folder of its own, such as &quot;$HOME/Downloads&quot;, then authorize again.</translation>
    </message>
</context>
<context>
    <name>quorvel::FreedesktopNotificationCenter</name>
    <message>
        <source>The notification server did not answer.</source>
        <translation>The notification server did not answer.</translation>
    </message>
    <message>
        <source>No session bus is available.</source>
        <translation>No session bus is available.</translation>
    </message>
    <message>
        <source>The notification server gave an unexpected answer.</source>
        <translation>The notification server gave an unexpected answer.</translation>
    </message>
</context>
<context>
    <name>quorvel::HistoryFilterBar</name>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导出当前整理记录查询</source>
        <translation>Export the records of this query</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出 JSON…</source>
        <translation>Export JSON…</translation>
    </message>
    <message>
        <source>操作类型</source>
        <translation>Operation type</translation>
    </message>
    <message>
        <source>只显示一种操作的记录</source>
        <translation>Show the records of one kind of operation only</translation>
    </message>
    <message>
        <source>全部操作</source>
        <translation>All operations</translation>
    </message>
</context>
<context>
    <name>quorvel::IndexedFileCardDelegate</name>
    <message>
        <source>修改于 %1</source>
        <translation>Modified %1</translation>
    </message>
</context>
<context>
    <name>quorvel::IndexedFileFilterBar</name>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>选择按文件修改时间从新到旧或从旧到新排列</source>
        <translation>Sort by modification time, newest or oldest first</translation>
    </message>
    <message>
        <source>修改时间排序：%1</source>
        <translation>Sort by modification time: %1</translation>
    </message>
</context>
<context>
    <name>quorvel::InotifyHub</name>
    <message>
        <source>The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted</source>
        <translation>The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted</translation>
    </message>
</context>
<context>
    <name>quorvel::LibraryQueries</name>
    <message>
        <source>请先重新授权“下载”文件夹。</source>
        <translation>Please authorize the Downloads folder again first.</translation>
    </message>
    <message>
        <source>索引路径不在当前授权的“下载”文件夹内。</source>
        <translation>The indexed path is not inside the authorized Downloads folder.</translation>
    </message>
    <message>
        <source>文件及其最后记录位置已不存在。</source>
        <translation>The file and its last recorded location no longer exist.</translation>
    </message>
    <message>
        <source>文件已移动或删除，已打开最后记录位置。</source>
        <translation>The file was moved or deleted; opened its last recorded location.</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>Please authorize the Downloads folder first.</translation>
    </message>
    <message>
        <source>记录中的文件和所在文件夹已不存在，或路径不在当前授权的“下载”文件夹内。</source>
        <translation>The recorded file and its folder no longer exist, or the path is not inside the authorized Downloads folder.</translation>
    </message>
    <message>
        <source>记录中的文件可能已移动或删除，已打开其记录位置。</source>
        <translation>The recorded file may have been moved or deleted; opened its recorded location.</translation>
    </message>
    <message>
        <source>该下载记录对应的文件已移动、删除或被替换，无法添加到%1。</source>
        <translation>The file of this download was moved, deleted or replaced; cannot add it to %1.</translation>
    </message>
    <message>
        <source>该整理记录对应的文件已移动或删除，无法添加到%1。</source>
        <translation>The file of this record was moved or deleted; cannot add it to %1.</translation>
    </message>
    <message>
        <source>Quorvel-整理记录-</source>
        <translation>Quorvel-history-</translation>
    </message>
    <message>
        <source>整理历史存储不可用，无法导出。</source>
        <translation>The filing history is unavailable; cannot export.</translation>
    </message>
    <message>
        <source>导出整理记录</source>
        <translation>Export filing history</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导出整理记录失败：</source>
        <translation>Export of the filing history failed: </translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 条整理记录。</source>
        <translation>
            <numerusform>Exported %n record.</numerusform>
            <numerusform>Exported %n records.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quorvel::LibraryQueryMessage</name>
    <message>
        <source>清除筛选条件</source>
        <translation>Clear filters</translation>
    </message>
</context>
<context>
    <name>quorvel::LibrarySearchField</name>
    <message>
        <source>清除搜索文字</source>
        <translation>Clear search</translation>
    </message>
</context>
<context>
    <name>quorvel::ManagedFolderMigration</name>
    <message>
        <source>无法升级旧版日期目录：</source>
        <translation>Cannot upgrade the earlier day folders: </translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>Cannot save the managed folder information; automatic filing is paused: </translation>
    </message>
    <message>
        <source>旧版受管理目录缺少可验证身份，未执行迁移。</source>
        <translation>An earlier managed folder has no verifiable identity; it was not moved.</translation>
    </message>
    <message>
        <source>无法升级受管理目录身份：</source>
        <translation>Cannot upgrade the managed folder identity: </translation>
    </message>
    <message>
        <source>受管理目录的所有权标记已变化，未执行迁移。</source>
        <translation>The managed folder’s ownership marker has changed; it was not moved.</translation>
    </message>
    <message>
        <source>无法写入受管理目录所有权标记：</source>
        <translation>Cannot write the managed folder’s ownership marker: </translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，未执行迁移。</source>
        <translation>The managed folder’s file system identity has changed; it was not moved.</translation>
    </message>
    <message>
        <source>无法升级受管理目录的持久身份：</source>
        <translation>Cannot upgrade the stored identity of the managed folder: </translation>
    </message>
    <message>
        <source>无法升级目录迁移意图的持久身份：</source>
        <translation>Cannot upgrade the stored identity of the planned folder move: </translation>
    </message>
    <message>
        <source>受管理目录的完整日期无效。</source>
        <translation>The managed folder’s full date is invalid.</translation>
    </message>
    <message>
        <source>目录迁移目标路径无效，未执行迁移。</source>
        <translation>The folder move destination is invalid; nothing was moved.</translation>
    </message>
    <message>
        <source>目录迁移目标无法验证或不是普通目录，未执行迁移。</source>
        <translation>The folder move destination cannot be verified or is not a regular folder; nothing was moved.</translation>
    </message>
    <message>
        <source>迁移目标是未经 Quorvel 管理的已有目录；为避免移动用户文件，已拒绝合并。</source>
        <translation>The destination is an existing folder Quorvel does not manage; to avoid moving your files, it was not merged.</translation>
    </message>
    <message>
        <source>无法保存目录迁移意图，未移动任何目录：</source>
        <translation>Cannot save the planned folder move; no folder was moved: </translation>
    </message>
    <message>
        <source>目录已迁移，但元数据更新失败；自动整理已暂停：</source>
        <translation>The folder was moved, but its records could not be updated; automatic filing is paused: </translation>
    </message>
    <message>
        <source>无法验证受管理目录身份，自动整理已暂停。</source>
        <translation>Cannot verify the managed folder’s identity; automatic filing is paused.</translation>
    </message>
    <message>
        <source>无法更新受管理目录身份：</source>
        <translation>Cannot update the managed folder identity: </translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>Cannot update the managed folder records; automatic filing is paused: </translation>
    </message>
    <message>
        <source>迁移意图仍存在，但来源与可验证目标均不可用。</source>
        <translation>A planned move remains, but neither its source nor a verifiable destination is available.</translation>
    </message>
    <message>
        <source>无法安全恢复未完成的目录迁移，记录已保留并暂停自动整理。</source>
        <translation>Cannot safely resume the unfinished folder move; its record was kept and automatic filing is paused.</translation>
    </message>
    <message>
        <source>目录迁移已暂停；恢复自动整理后会从已保存的迁移意图继续。</source>
        <translation>Folder move paused; it continues from the saved plan when automatic filing resumes.</translation>
    </message>
    <message>
        <source>目录迁移未能安全完成，已暂停：</source>
        <translation>The folder move could not finish safely and is paused: </translation>
    </message>
    <message>
        <source>目录迁移未能安全完成，自动整理已暂停。</source>
        <translation>The folder move could not finish safely; automatic filing is paused.</translation>
    </message>
    <message>
        <source>无法保存迁移记录；自动整理已暂停：</source>
        <translation>Cannot save the move record; automatic filing is paused: </translation>
    </message>
</context>
<context>
    <name>quorvel::MenuBarView</name>
    <message>
        <source>在访达中打开今天的归档文件夹</source>
        <translation>Open today’s folder in the file manager</translation>
    </message>
    <message>
        <source>文件查询</source>
        <translation>Browse files</translation>
    </message>
    <message>
        <source>搜索下载目录中的当前文件或查看完整整理记录</source>
        <translation>Search the files in Downloads or view the full filing history</translation>
    </message>
    <message>
        <source>Quorvel，版本 %1 可更新</source>
        <translation>Quorvel, version %1 available</translation>
    </message>
    <message>
        <source>Quorvel，已暂停</source>
        <translation>Quorvel, paused</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>打开整理、文件夹、自动化与更新设置</source>
        <translation>Open filing, folder, automation and update settings</translation>
    </message>
    <message>
        <source>需要访问“下载”文件夹</source>
        <translation>Access to Downloads needed</translation>
    </message>
    <message>
        <source>重新授权后，Quorvel 才能继续整理文件。</source>
        <translation>Authorise the folder again so Quorvel can keep filing.</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>Authorise</translation>
    </message>
    <message>
        <source>重新授权下载文件夹</source>
        <translation>Authorise the Downloads folder again</translation>
    </message>
    <message>
        <source>打开今日文件夹</source>
        <translation>Open today’s folder</translation>
    </message>
    <message>
        <source>今日下载</source>
        <translation>Today’s downloads</translation>
    </message>
    <message>
        <source>今天还没有下载文件，打开今日文件夹</source>
        <translation>No downloads yet today, open today’s folder</translation>
    </message>
    <message>
        <source>今天还没有下载文件</source>
        <translation>No downloads yet today</translation>
    </message>
    <message>
        <source>今日下载文件列表，打开今日文件夹</source>
        <translation>Today’s downloads, open today’s folder</translation>
    </message>
    <message>
        <source>版本 %1（构建 %2）</source>
        <translation>Version %1 (build %2)</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>退出 Quorvel</source>
        <translation>Quit Quorvel</translation>
    </message>
    <message>
        <source>停止监控并退出应用</source>
        <translation>Stop watching and quit</translation>
    </message>
    <message>
        <source>等待文件夹授权</source>
        <translation>Waiting for folder access</translation>
    </message>
    <message>
        <source>自动整理已暂停</source>
        <translation>Automatic filing paused</translation>
    </message>
    <message>
        <source>自动整理已开启</source>
        <translation>Automatic filing on</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>开启自动整理</source>
        <translation>Resume automatic filing</translation>
    </message>
    <message>
        <source>暂停自动整理</source>
        <translation>Pause automatic filing</translation>
    </message>
    <message>
        <source>恢复监控并整理新的已完成下载</source>
        <translation>Watch again and file new finished downloads</translation>
    </message>
    <message>
        <source>立即停止处理新的下载文件</source>
        <translation>Stop handling new downloads now</translation>
    </message>
    <message>
        <source>未授权文件夹</source>
        <translation>No folder authorised</translation>
    </message>
    <message numerus="yes">
        <source>今日下载，共 %n 个文件，打开今日文件夹</source>
        <translation>
            <numerusform>Today’s downloads, %n file, open today’s folder</numerusform>
            <numerusform>Today’s downloads, %n files, open today’s folder</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quorvel::OnboardingView</name>
    <message>
        <source>欢迎使用 Quorvel</source>
        <translation>Welcome to Quorvel</translation>
    </message>
    <message>
        <source>Quorvel 会在下载完成后，按日期自动整理“下载”文件夹。最近的文件保持在浅层目录，较早的文件会按月和年份逐步收纳。</source>
        <translation>Quorvel files each finished download in your Downloads folder by date. Recent files stay near the top; older ones move into month and year folders over time.</translation>
    </message>
    <message>
        <source>macOS 需要你明确授权。Quorvel 整理顶层文件，并核对 ZIP、RAR、7z 清单后整体归档解压文件夹。识别只在本机进行；深度整理下一层文件夹中的文件需要另行确认。</source>
        <translation>Quorvel needs your permission. It files the top-level items and, after checking them against their ZIP, RAR or 7z archive, whole extracted folders. Everything is checked on this computer; filing the files inside folders asks you first.</translation>
    </message>
    <message>
        <source>打开系统文件夹选择器</source>
        <translation>Open the folder chooser</translation>
    </message>
    <message>
        <source>完成设置前必须授权一个文件夹。</source>
        <translation>Authorise a folder to finish setting up.</translation>
    </message>
    <message>
        <source>选择“下载”文件夹</source>
        <translation>Choose your Downloads folder</translation>
    </message>
    <message>
        <source>登录时自动启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>可稍后在菜单栏面板中更改</source>
        <translation>You can change this later in the panel</translation>
    </message>
    <message>
        <source>登录 macOS 后静默运行，并监控新的下载。</source>
        <translation>Runs quietly after you log in and watches for new downloads.</translation>
    </message>
    <message>
        <source>立即整理已有文件</source>
        <translation>Organise existing files now</translation>
    </message>
    <message>
        <source>关闭时不会自动整理授权前已经存在的文件</source>
        <translation>When off, files that were there before are left alone</translation>
    </message>
    <message>
        <source>整理顶层已有文件与能识别的解压文件夹。文件夹会整体移动，内部结构保持不变；普通文件夹保持原位。</source>
        <translation>Files the top-level items and recognised extracted folders. Folders move whole, keeping their contents; ordinary folders stay where they are.</translation>
    </message>
    <message>
        <source>选择运行方式</source>
        <translation>Choose how it runs</translation>
    </message>
    <message>
        <source>所有整理和记录都只保存在这台 Mac 上；Quorvel 不上传文件或文件名。启用更新检查时，仅连接官方网站获取版本信息与安装包。</source>
        <translation>All filing and records stay on this computer; Quorvel never uploads files or file names. Update checks only contact the official website for version information and downloads.</translation>
    </message>
    <message>
        <source>请先选择文件夹</source>
        <translation>Choose a folder first</translation>
    </message>
    <message>
        <source>完成设置</source>
        <translation>Finish setup</translation>
    </message>
    <message>
        <source>已授权</source>
        <translation>Authorised</translation>
    </message>
    <message>
        <source>尚未授权</source>
        <translation>Not authorised</translation>
    </message>
    <message>
        <source>重新选择…</source>
        <translation>Choose again…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>Choose folder…</translation>
    </message>
    <message>
        <source>重新选择下载文件夹</source>
        <translation>Choose the Downloads folder again</translation>
    </message>
    <message>
        <source>选择下载文件夹</source>
        <translation>Choose the Downloads folder</translation>
    </message>
    <message>
        <source>保存选择并开始使用 Quorvel</source>
        <translation>Save your choices and start using Quorvel</translation>
    </message>
    <message>
        <source>需要先授权下载文件夹</source>
        <translation>Authorise the Downloads folder first</translation>
    </message>
</context>
<context>
    <name>quorvel::OnboardingWindow</name>
    <message>
        <source>欢迎使用 Quorvel</source>
        <translation>Welcome to Quorvel</translation>
    </message>
</context>
<context>
    <name>quorvel::OperationRecordCardDelegate</name>
    <message>
        <source>原位置</source>
        <translation>From</translation>
    </message>
    <message>
        <source>目标位置</source>
        <translation>To</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelApp</name>
    <message>
        <source>打开面板</source>
        <translation>Open panel</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelController</name>
    <message>
        <source>本地记录存储不可用：</source>
        <translation>Local records are unavailable: </translation>
    </message>
    <message>
        <source>无法迁移或读取整理记录，自动整理已暂停：</source>
        <translation>Cannot upgrade or read the filing history; automatic filing is paused: </translation>
    </message>
    <message>
        <source>登录启动需要在“系统设置”中批准。</source>
        <translation>Launch at login needs approval in System Settings.</translation>
    </message>
    <message>
        <source>自动整理已暂停。</source>
        <translation>Automatic filing is paused.</translation>
    </message>
    <message>
        <source>自动整理已开启。</source>
        <translation>Automatic filing is on.</translation>
    </message>
    <message>
        <source>正在打开本地记录…</source>
        <translation>Opening local records…</translation>
    </message>
    <message>
        <source>Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。</source>
        <translation>Quorvel found a storage or folder safety problem that needs attention; resolve it, then restart.</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>Please authorize the Downloads folder first.</translation>
    </message>
    <message>
        <source>已撤销保存的“下载”文件夹授权：</source>
        <translation>The saved Downloads folder authorization was revoked: </translation>
    </message>
    <message>
        <source>“下载”文件夹授权已失效，请重新授权：</source>
        <translation>The Downloads folder authorization is no longer valid; please authorize it again: </translation>
    </message>
    <message>
        <source>未授权文件夹，Quorvel 不会整理任何文件。</source>
        <translation>No folder is authorized; Quorvel will not file anything.</translation>
    </message>
    <message>
        <source>请选择当前用户的“下载”文件夹。</source>
        <translation>Please choose your Downloads folder.</translation>
    </message>
    <message>
        <source>无法保存文件夹授权：</source>
        <translation>Cannot save the folder authorization: </translation>
    </message>
    <message>
        <source>已授权“下载”文件夹。</source>
        <translation>Downloads folder authorized.</translation>
    </message>
    <message>
        <source>已开启延迟整理：当天下载留在原处，次日整理昨日及更早的文件。</source>
        <translation>Delayed filing is on: today’s downloads stay in place, and earlier files are filed the next day.</translation>
    </message>
    <message>
        <source>已关闭延迟整理，恢复自动整理新下载的文件。</source>
        <translation>Delayed filing is off; new downloads are filed automatically again.</translation>
    </message>
    <message>
        <source>已开启解压文件夹整理：核对 ZIP、RAR 或 7z 内容并等待稳定后，整体归档。</source>
        <translation>Extracted folders are filed: once their contents match a ZIP, RAR or 7z archive and stop changing, they are filed whole.</translation>
    </message>
    <message>
        <source>已关闭解压文件夹整理。</source>
        <translation>Extracted folders are no longer filed.</translation>
    </message>
    <message>
        <source>已关闭整理完成通知。</source>
        <translation>Filing notifications are off.</translation>
    </message>
    <message>
        <source>通知设置失败：</source>
        <translation>Cannot change the notification setting: </translation>
    </message>
    <message>
        <source>已开启整理完成通知。</source>
        <translation>Filing notifications are on.</translation>
    </message>
    <message>
        <source>通知权限未获批准。</source>
        <translation>Notification permission was not granted.</translation>
    </message>
    <message>
        <source>登录启动设置失败：</source>
        <translation>Cannot change launch at login: </translation>
    </message>
    <message>
        <source>已关闭登录时自动启动。</source>
        <translation>Launch at login is off.</translation>
    </message>
    <message>
        <source>请在“系统设置 › 通用 › 登录项”中批准 Quorvel。</source>
        <translation>Approve Quorvel in System Settings › General › Login Items.</translation>
    </message>
    <message>
        <source>已开启登录时自动启动。</source>
        <translation>Launch at login is on.</translation>
    </message>
    <message>
        <source>当前构建无法配置登录启动；请使用已签名并安装的应用重试。</source>
        <translation>This build cannot set up launch at login; try again with the signed, installed app.</translation>
    </message>
    <message>
        <source>本地记录存储不可用，暂时无法完成设置。</source>
        <translation>Local records are unavailable; the setting cannot be changed right now.</translation>
    </message>
    <message>
        <source>无法显示深度整理确认窗口，请重新启动 Quorvel。</source>
        <translation>Cannot show the deep filing confirmation; please restart Quorvel.</translation>
    </message>
    <message>
        <source>正在升级本地记录…</source>
        <translation>Upgrading local records…</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelShellController</name>
    <message>
        <source>已授权“下载”文件夹。</source>
        <translation>Downloads folder authorised.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a record ID.</source>
        <translation>&apos;%1&apos; is not a record ID.</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelUpdater</name>
    <message>
        <source>正在检查更新…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>Quorvel 已是最新版本。</source>
        <translation>Quorvel is up to date.</translation>
    </message>
    <message>
        <source>检查更新失败：%1。</source>
        <translation>Update check failed: %1.</translation>
    </message>
    <message>
        <source>更新地址无效，只支持 https:// 地址（http:// 仅限本机）：</source>
        <translation>Invalid update address: only https:// addresses are supported (http:// only on this computer): </translation>
    </message>
    <message>
        <source>无法打开下载页面：</source>
        <translation>Cannot open the download page: </translation>
    </message>
</context>
<context>
    <name>quorvel::RecentActivityView</name>
    <message>
        <source>下载文件查询结果列表</source>
        <translation>Downloads search results</translation>
    </message>
    <message>
        <source>整理记录查询结果列表</source>
        <translation>Filing history search results</translation>
    </message>
    <message>
        <source>关闭文件查询</source>
        <translation>Close file browser</translation>
    </message>
    <message>
        <source>文件查询</source>
        <translation>Browse files</translation>
    </message>
    <message>
        <source>正在扫描下载文件夹</source>
        <translation>Scanning Downloads</translation>
    </message>
    <message>
        <source>查询范围</source>
        <translation>Search in</translation>
    </message>
    <message>
        <source>正在加载</source>
        <translation>Loading</translation>
    </message>
    <message numerus="yes">
        <source>%n 条</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>当前查询共 %n 条</source>
        <translation>
            <numerusform>%n item in this query</numerusform>
            <numerusform>%n items in this query</numerusform>
        </translation>
    </message>
    <message>
        <source>搜索下载目录中的文件名或路径</source>
        <translation>Search names or paths in Downloads</translation>
    </message>
    <message>
        <source>搜索整理记录中的文件名、路径或失败原因</source>
        <translation>Search names, paths or failure reasons</translation>
    </message>
    <message>
        <source>无法读取下载文件索引</source>
        <translation>Can’t read the Downloads index</translation>
    </message>
    <message>
        <source>没有匹配文件</source>
        <translation>No matching files</translation>
    </message>
    <message>
        <source>没有符合当前搜索和筛选条件的文件。</source>
        <translation>No files match the search and filters.</translation>
    </message>
    <message>
        <source>没有可查询的文件</source>
        <translation>No files to search</translation>
    </message>
    <message>
        <source>授权后，Quorvel 会在后台建立下载目录的只读文件索引。</source>
        <translation>Once authorised, Quorvel builds a read-only index of Downloads in the background.</translation>
    </message>
    <message>
        <source>无法读取整理记录</source>
        <translation>Can’t read the filing history</translation>
    </message>
    <message>
        <source>还没有整理记录</source>
        <translation>No filing records yet</translation>
    </message>
    <message>
        <source>没有符合当前搜索和筛选条件的记录。</source>
        <translation>No records match the search and filters.</translation>
    </message>
    <message>
        <source>文件整理成功或失败后，记录会永久保存在这台 Mac 上。</source>
        <translation>Each filing, successful or not, is recorded and kept on this computer.</translation>
    </message>
</context>
<context>
    <name>quorvel::SettingsView</name>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>扩展功能</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>关闭设置</source>
        <translation>Close settings</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>整理工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>立即整理现有文件</source>
        <translation>Organise existing files now</translation>
    </message>
    <message>
        <source>整理顶层文件及已识别的解压文件夹，保留文件夹内部结构</source>
        <translation>Files top-level items and recognised extracted folders, keeping folder contents</translation>
    </message>
    <message>
        <source>深度整理子文件夹…</source>
        <translation>Deep organise subfolders…</translation>
    </message>
    <message>
        <source>处理顶层和下一层文件夹，执行前会再次确认</source>
        <translation>Handles the top level and the folders inside it; asks before it starts</translation>
    </message>
    <message>
        <source>打开“下载”文件夹</source>
        <translation>Open Downloads</translation>
    </message>
    <message>
        <source>在访达中打开当前授权的下载文件夹</source>
        <translation>Open the authorised Downloads folder in the file manager</translation>
    </message>
    <message>
        <source>自动化</source>
        <translation>Automation</translation>
    </message>
    <message>
        <source>整理解压文件夹</source>
        <translation>File extracted folders</translation>
    </message>
    <message>
        <source>核对 ZIP、RAR 或 7z 的目录清单，等待文件夹稳定后整体归档</source>
        <translation>Checks against the ZIP, RAR or 7z contents and files the folder whole once it settles</translation>
    </message>
    <message>
        <source>核对仍在“下载”目录内的 ZIP、RAR 或 7z，匹配后整体归档，并遵循延迟设置。无法匹配、加密、分卷、含链接或超过检查上限的目录会保留。</source>
        <translation>Checks against a ZIP, RAR or 7z archive still in Downloads and files a matching folder whole, following the delay setting. Folders that don’t match, or come from encrypted or multi-part archives, or contain links, or exceed the check limits, stay where they are.</translation>
    </message>
    <message>
        <source>延迟整理</source>
        <translation>Delay filing</translation>
    </message>
    <message>
        <source>开启后保留当天下载，次日自动整理昨日及更早的文件；立即整理不受影响</source>
        <translation>Keeps today’s downloads in place and files earlier ones the next day; organising now is not affected</translation>
    </message>
    <message>
        <source>当天下载留在原处，次日整理昨日及更早的文件。若 Quorvel 未运行，会在下次启动时补整理；仍可手动立即整理。</source>
        <translation>Today’s downloads stay in place; yesterday’s and older are filed the next day. If Quorvel isn’t running then, it catches up at the next start. You can still organise now by hand.</translation>
    </message>
    <message>
        <source>登录时自动启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>控制登录 macOS 后是否自动运行 Quorvel</source>
        <translation>Run Quorvel automatically when you log in</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>每天在线检查一次新版本；不会上传文件或文件名</source>
        <translation>Checks online once a day; never uploads files or file names</translation>
    </message>
    <message>
        <source>整理完成通知</source>
        <translation>Filing notifications</translation>
    </message>
    <message>
        <source>控制每批文件整理完成后的系统通知</source>
        <translation>Show a notification when each batch is filed</translation>
    </message>
    <message>
        <source>下载文件夹</source>
        <translation>Downloads folder</translation>
    </message>
    <message>
        <source>选择并授权当前用户的下载文件夹</source>
        <translation>Choose and authorise your Downloads folder</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>重新打开欢迎页面</source>
        <translation>Show welcome again</translation>
    </message>
    <message>
        <source>再次查看首次运行时的介绍与设置页面</source>
        <translation>See the first-run introduction and setup again</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>版本 %1（构建 %2）</source>
        <translation>Version %1 (build %2)</translation>
    </message>
    <message>
        <source>在线检查是否有可用的 Quorvel 新版本</source>
        <translation>Check online for a newer Quorvel</translation>
    </message>
    <message>
        <source>产品介绍</source>
        <translation>About Stowly</translation>
    </message>
    <message>
        <source>%1 是一款 macOS 本地暂存工具。文件、图片、文字、链接和录音都可先放入面板，需要时再拖出到其他应用。</source>
        <translation>%1 is a local shelf for files, images, text, links and recordings: drop them in its panel and drag them out into other apps when needed.</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>重新检测</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>重新检查是否安装了兼容版本的%1</source>
        <translation>Check again for a compatible version of %1</translation>
    </message>
    <message>
        <source>连接Stowly后获得的额外能力</source>
        <translation>What connecting Stowly adds</translation>
    </message>
    <message>
        <source>今日下载</source>
        <translation>Today’s downloads</translation>
    </message>
    <message>
        <source>无需打开访达，可直接把当天文件暂存到%1。</source>
        <translation>Shelve today’s files in %1 without opening the file manager.</translation>
    </message>
    <message>
        <source>下载文件</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>可从文件查询结果中暂存仍在下载目录内的文件。</source>
        <translation>Shelve files still in Downloads straight from the search results.</translation>
    </message>
    <message>
        <source>整理记录</source>
        <translation>Filing history</translation>
    </message>
    <message>
        <source>可将仍存在的原文件或整理后文件暂存，便于继续使用。</source>
        <translation>Shelve the original or filed file, when it still exists, to keep working with it.</translation>
    </message>
    <message>
        <source>权限与数据</source>
        <translation>Permissions and data</translation>
    </message>
    <message>
        <source>无需安装 Finder 扩展。Quorvel 只发送经过路径和文件身份验证的本机文件；复制、去重和保存由%1完成。</source>
        <translation>No file manager extension is needed. Quorvel only sends local files whose path and identity it has checked; %1 does the copying, de-duplication and saving.</translation>
    </message>
    <message>
        <source>了解与下载</source>
        <translation>Learn more</translation>
    </message>
    <message>
        <source>访问产品主页</source>
        <translation>Visit the website</translation>
    </message>
    <message>
        <source>尚未授权</source>
        <translation>Not authorised</translation>
    </message>
    <message>
        <source>重新授权…</source>
        <translation>Authorise again…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>Choose folder…</translation>
    </message>
    <message>
        <source>v%1 可更新</source>
        <translation>v%1 available</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>Check for updates…</translation>
    </message>
    <message>
        <source>安装更新…</source>
        <translation>Install update…</translation>
    </message>
</context>
<context>
    <name>quorvel::SetupCard</name>
    <message>
        <source>第 %1 步：%2</source>
        <translation>Step %1: %2</translation>
    </message>
</context>
<context>
    <name>quorvel::StatusMessageRow</name>
    <message>
        <source>状态：%1</source>
        <translation>Status: %1</translation>
    </message>
</context>
<context>
    <name>quorvel::StowlyIntegrationStatusRow</name>
    <message>
        <source>已连接Stowly</source>
        <translation>Stowly connected</translation>
    </message>
    <message>
        <source>未检测到Stowly</source>
        <translation>Stowly not found</translation>
    </message>
    <message>
        <source>Stowly需要更新</source>
        <translation>Stowly needs an update</translation>
    </message>
    <message>
        <source>连接正常，可从今日下载、下载文件和整理记录直接暂存文件。</source>
        <translation>Connected. Shelve files straight from today’s downloads, Downloads and the filing history.</translation>
    </message>
    <message>
        <source>安装兼容版本后，可从 Quorvel 的文件条目直接暂存内容。</source>
        <translation>Install a compatible version to shelve files straight from Quorvel.</translation>
    </message>
    <message>
        <source>当前版本无法接收 Quorvel 发送的文件，请先更新。</source>
        <translation>This version can’t receive files from Quorvel. Update it first.</translation>
    </message>
</context>
<context>
    <name>quorvel::SymbolButton</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>返回主面板</source>
        <translation>Back to the panel</translation>
    </message>
</context>
<context>
    <name>quorvel::TodayDownloads</name>
    <message>
        <source>今日归档路径无效。</source>
        <translation>Today’s folder path is invalid.</translation>
    </message>
    <message>
        <source>今日归档路径是符号链接，Quorvel 不会访问该路径。</source>
        <translation>Today’s folder path is a symbolic link; Quorvel will not access it.</translation>
    </message>
    <message>
        <source>今日列表监听不可用：</source>
        <translation>Cannot watch today’s list: </translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>Please authorize the Downloads folder first.</translation>
    </message>
    <message>
        <source>本地记录存储不可用，无法安全创建今日文件夹。</source>
        <translation>Local records are unavailable; today’s folder cannot be created safely.</translation>
    </message>
    <message>
        <source>无法创建今日文件夹：</source>
        <translation>Cannot create today’s folder: </translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>已创建今日文件夹。</source>
        <translation>Created today’s folder.</translation>
    </message>
    <message>
        <source>无法在文件管理器中打开今日文件夹。</source>
        <translation>Cannot open today’s folder in the file manager.</translation>
    </message>
    <message>
        <source>无法修复今日文件夹标记：</source>
        <translation>Cannot repair today’s folder marker: </translation>
    </message>
    <message>
        <source>无法打开今日文件夹：</source>
        <translation>Cannot open today’s folder: </translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>Cannot save the managed folder information; automatic filing is paused: </translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>Cannot update the managed folder records; automatic filing is paused: </translation>
    </message>
    <message>
        <source>该今日下载文件已移动、删除或被替换。</source>
        <translation>This download from today was moved, deleted or replaced.</translation>
    </message>
    <message>
        <source>该今日下载文件已移动、删除或被替换，无法添加到%1。</source>
        <translation>This download from today was moved, deleted or replaced; cannot add it to %1.</translation>
    </message>
    <message>
        <source>未检测到兼容的%1，请先安装或更新%1。</source>
        <translation>No compatible %1 found; please install or update %1 first.</translation>
    </message>
    <message>
        <source>文件已不存在或当前路径不可用，无法添加到%1。</source>
        <translation>The file no longer exists or its path is unavailable; cannot add it to %1.</translation>
    </message>
    <message>
        <source>正在将“%1”添加到%2…</source>
        <translation>Adding “%1” to %2…</translation>
    </message>
    <message>
        <source>已将“%1”发送到%2。</source>
        <translation>Sent “%1” to %2.</translation>
    </message>
    <message>
        <source>无法添加到%1：</source>
        <translation>Cannot add to %1: </translation>
    </message>
</context>
<context>
    <name>quorvel::TodayFileRow</name>
    <message>
        <source>%1，完成于 %2</source>
        <translation>%1, finished at %2</translation>
    </message>
    <message>
        <source>在访达中显示</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>添加到Stowly</source>
        <translation>Add to Stowly</translation>
    </message>
</context>
<context>
    <name>quorvel::UpdateAvailableRow</name>
    <message>
        <source>安装更新…</source>
        <translation>Install update…</translation>
    </message>
    <message>
        <source>跳过此版本</source>
        <translation>Skip this version</translation>
    </message>
    <message>
        <source>打开新版本的下载页面</source>
        <translation>Open the download page of the new version</translation>
    </message>
    <message>
        <source>不再提示这个版本，直到再次手动检查更新</source>
        <translation>Don’t mention this version again until you check by hand</translation>
    </message>
    <message>
        <source>v%1 可更新</source>
        <translation>v%1 available</translation>
    </message>
    <message>
        <source>在下载页面获取新版本</source>
        <translation>Get it from the download page</translation>
    </message>
</context>
</TS>
