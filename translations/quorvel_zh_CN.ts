<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>Unknown setting &apos;%1&apos;; the settings are %2.</source>
        <translation>未知的设置“%1”；可用的设置有 %2。</translation>
    </message>
    <message>
        <source>A setting is &apos;on&apos; or &apos;off&apos;, not &apos;%1&apos;.</source>
        <translation>设置的值只能是 on 或 off，不能是“%1”。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a Quorvel action URL.</source>
        <translation>“%1”不是 Quorvel 的操作链接。</translation>
    </message>
    <message>
        <source>--display is not accepted with a URL; use its display-id.</source>
        <translation>使用链接时不接受 --display；请改用链接中的 display-id。</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>未知的命令“%1”。</translation>
    </message>
    <message>
        <source>--%1 is only accepted by %2.</source>
        <translation>--%1 只能用于 %2。</translation>
    </message>
    <message>
        <source>&apos;quorvel&apos; without a command</source>
        <translation>不带命令的 &apos;quorvel&apos;</translation>
    </message>
    <message>
        <source>--json is not accepted by &apos;quorvel export&apos;.</source>
        <translation>&apos;quorvel export&apos; 不接受 --json。</translation>
    </message>
    <message>
        <source>--headless and --windowed exclude each other.</source>
        <translation>--headless 与 --windowed 不能同时使用。</translation>
    </message>
    <message>
        <source>&apos;quorvel explain&apos; needs the path of an item.</source>
        <translation>&apos;quorvel explain&apos; 需要一个项目的路径。</translation>
    </message>
    <message>
        <source>--folder may be given only once.</source>
        <translation>--folder 只能指定一次。</translation>
    </message>
    <message>
        <source>--folder needs a folder.</source>
        <translation>--folder 需要指定一个文件夹。</translation>
    </message>
    <message>
        <source>--display may be given only once.</source>
        <translation>--display 只能指定一次。</translation>
    </message>
    <message>
        <source>--display needs an identifier of letters, digits, &apos;-&apos; and &apos;_&apos;.</source>
        <translation>--display 需要由字母、数字、“-”和“_”组成的标识。</translation>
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
        <translation>用法： quorvel [--headless | --windowed]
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

Quorvel 把“下载”文件夹中每个已完成的下载，归入其到达当天的文件夹。

命令：
  （无）              以托盘图标为当前用户运行 Quorvel（没有显示器时以无界面方式运行）；
                      同一时间只运行一个实例
  --headless          不打开任何窗口运行，逐行输出带时间的状态
  --windowed          在普通窗口中显示面板，而不是在托盘图标旁
  setup               授权“下载”文件夹并开始整理
    --folder DIR        要授权的文件夹（默认：XDG 下载文件夹）；
                        必须是该文件夹，不能是主文件夹
    --organize-existing 同时整理其中已有的文件
    --launch-at-login   登录时启动 Quorvel
  pause               暂停自动整理（已暂停时不做任何改变）
  resume              恢复自动整理（已在运行时不做任何改变）
  status              显示正在运行的实例的状态
    --json              输出为一个 JSON 对象
  organize            整理“下载”文件夹中已有的文件，在文件稳定后按各自的日期归档
    --deep              同时整理其普通文件夹中直接包含的文件（在终端上会先询问）
    --dry-run           列出现在将执行的每次移动，但不做任何改变
    --yes               深度整理前不再询问
  explain PATH        说明 Quorvel 会如何处理“下载”文件夹中的某个项目，以及原因
  open-today          在文件管理器中打开今日文件夹，需要时先创建
    --display ID        在该显示器上打开（桌面允许指定窗口位置时）；
                        否则按通常方式打开
  quorvel://…         同上，以链接形式（桌面打开此类链接时传入）
  history [TEXT]      列出最新的整理记录（默认 50 条，可用 --limit N 指定），
                      可只列出名称或路径包含 TEXT 的记录
  files [TEXT]        以同样方式列出下载文件索引中的文件
  export csv|json FILE  把整理记录写入 FILE
                      history、files 和 export 直接读取数据库，无论实例是否在运行，
                      且从不修改数据库（若崩溃后数据库旁留有 -wal 文件，
                      SQLite 读取时可能会添加 -shm 文件）
  settings            以“KEY: on|off”的形式逐行列出各开关（--json：一个对象）
    KEY                 只显示该开关：notifications、delayed-organization、
                        organize-extracted-folders 或 launch-at-login
    KEY on|off          切换该开关：在正在运行的实例中切换（实例会在状态行中报告），
                        没有实例运行时则写入偏好设置，下次启动时生效
  -h, --help          显示本帮助
  --version           显示版本

setup、pause、resume、status、organize、explain 和 open-today 通过
$XDG_RUNTIME_DIR/quorvel 中的控制套接字与正在运行的实例通信；没有实例运行时，
setup、organize 和 explain 自行完成，open-today 则成为正在运行的实例。
实例锁位于数据库旁，在 $XDG_DATA_HOME/com.tessmark.Quorvel 中。

文本输出会把名称中的控制字符和双向标记转义显示为 \n、\r、\t、\xHH（其他 C0 控制字符、DEL）
或 \uHHHH（C1 控制字符、U+200E、U+200F、U+202A-U+202E、U+2066-U+2069、U+061C），
反斜杠显示为 \\；--json 输出中的名称保持原样。

退出码：
  0  成功
  1  失败（会输出原因）
  2  用法错误
  3  没有正在运行的实例（pause、resume、status）
</translation>
    </message>
    <message>
        <source>Try &apos;quorvel --help&apos;.</source>
        <translation>运行 &apos;quorvel --help&apos; 查看用法。</translation>
    </message>
    <message>
        <source>No display is available; running headless.</source>
        <translation>没有可用的显示器；以无界面方式运行。</translation>
    </message>
</context>
</TS>
