<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppcastReader</name>
    <message>
        <source>更新信息不是有效的 XML（第 %1 行：%2）</source>
        <translation>更新信息不是有效的 XML（第 %1 行：%2）</translation>
    </message>
    <message>
        <source>更新信息是空的</source>
        <translation>更新信息是空的</translation>
    </message>
    <message>
        <source>更新信息不是 RSS 订阅（根元素是 &lt;%1&gt;）</source>
        <translation>更新信息不是 RSS 订阅（根元素是 &lt;%1&gt;）</translation>
    </message>
    <message>
        <source>更新信息缺少 &lt;channel&gt; 元素</source>
        <translation>更新信息缺少 &lt;channel&gt; 元素</translation>
    </message>
    <message>
        <source>更新信息中没有可用的版本（每个条目都缺少版本号或下载页面）</source>
        <translation>更新信息中没有可用的版本（每个条目都缺少版本号或下载页面）</translation>
    </message>
</context>
<context>
    <name>ArchiveDay</name>
    <message>
        <source>Expected a valid calendar date encoded as YYYY-MM-DD.</source>
        <translation>应为以 YYYY-MM-DD 表示的有效日期。</translation>
    </message>
</context>
<context>
    <name>ArchiveEngine</name>
    <message>
        <source>目标路径无效。</source>
        <translation>目标路径无效。</translation>
    </message>
    <message>
        <source>已移动，但无法将目标目录写入磁盘：</source>
        <translation>已移动，但无法将目标目录写入磁盘：</translation>
    </message>
    <message>
        <source>来源文件不在“下载”目录顶层或下一层安全路径中。</source>
        <translation>来源文件不在“下载”目录顶层或下一层安全路径中。</translation>
    </message>
</context>
<context>
    <name>ArchiveEngineError</name>
    <message>
        <source>迁移目标不是文件夹：</source>
        <translation>迁移目标不是文件夹：</translation>
    </message>
    <message>
        <source>目标目录的文件系统身份已变化：</source>
        <translation>目标目录的文件系统身份已变化：</translation>
    </message>
    <message>
        <source>无法验证目录的文件系统身份：</source>
        <translation>无法验证目录的文件系统身份：</translation>
    </message>
    <message>
        <source>迁移来源不是受管理目录：</source>
        <translation>迁移来源不是受管理目录：</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化：</source>
        <translation>受管理目录的文件系统身份已变化：</translation>
    </message>
    <message>
        <source>文件仍被其他进程占用：</source>
        <translation>文件仍被其他进程占用：</translation>
    </message>
    <message>
        <source>迁移目标路径不再安全：</source>
        <translation>迁移目标路径不再安全：</translation>
    </message>
    <message>
        <source>目录迁移已暂停。</source>
        <translation>目录迁移已暂停。</translation>
    </message>
</context>
<context>
    <name>ArchiveManifestError</name>
    <message>
        <source>无法完整读取压缩包目录清单，未移动文件夹。</source>
        <translation>无法完整读取压缩包目录清单，未移动文件夹。</translation>
    </message>
    <message>
        <source>压缩包或文件夹包含无法安全核对的加密、链接或路径，未移动文件夹。</source>
        <translation>压缩包或文件夹包含无法安全核对的加密、链接或路径，未移动文件夹。</translation>
    </message>
    <message>
        <source>文件夹或压缩包超过自动检查上限，未移动文件夹。</source>
        <translation>文件夹或压缩包超过自动检查上限，未移动文件夹。</translation>
    </message>
    <message>
        <source>文件夹或对应压缩包仍在变化或被占用，稍后重试。</source>
        <translation>文件夹或对应压缩包仍在变化或被占用，稍后重试。</translation>
    </message>
</context>
<context>
    <name>ArchiveTargetInspection</name>
    <message>
        <source>无法准备目标日期目录。</source>
        <translation>无法准备目标日期目录。</translation>
    </message>
</context>
<context>
    <name>ArchiveTargetOwnershipPolicy</name>
    <message>
        <source>目标目录属于另一个日期，已拒绝移动。</source>
        <translation>目标目录属于另一个日期，已拒绝移动。</translation>
    </message>
    <message>
        <source>同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。</source>
        <translation>同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。</translation>
    </message>
    <message>
        <source>目标日期目录的所有权标记与受管理记录不一致。</source>
        <translation>目标日期目录的所有权标记与受管理记录不一致。</translation>
    </message>
</context>
<context>
    <name>BatchNotificationError</name>
    <message>
        <source>Notification counts cannot be negative.</source>
        <translation>通知中的数量不能为负数。</translation>
    </message>
</context>
<context>
    <name>BatchNotificationService</name>
    <message numerus="yes">
        <source>已整理 %n 个项目。</source>
        <translation>
            <numerusform>已整理 %n 个项目。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个项目整理失败，原项目已保留。</source>
        <translation>
            <numerusform>%n 个项目整理失败，原项目已保留。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已整理 %n 个项目，%1 个失败。</source>
        <translation>
            <numerusform>已整理 %n 个项目，%1 个失败。</numerusform>
        </translation>
    </message>
    <message>
        <source>Quorvel 整理完成</source>
        <translation>Quorvel 整理完成</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>撤销整理</translation>
    </message>
</context>
<context>
    <name>BatchStatus</name>
    <message numerus="yes">
        <source>已整理 %n 个项目。</source>
        <translation>
            <numerusform>已整理 %n 个项目。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个项目整理失败，原项目已保留。</source>
        <translation>
            <numerusform>%n 个项目整理失败，原项目已保留。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已整理 %n 个项目，%1 个失败。</source>
        <translation>
            <numerusform>已整理 %n 个项目，%1 个失败。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n 个文件进入了已有日期目录；该目录不会自动迁移。</source>
        <translation>
            <numerusform> %n 个文件进入了已有日期目录；该目录不会自动迁移。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BigramTokenizer</name>
    <message>
        <source>全文检索不可用。</source>
        <translation>全文检索不可用。</translation>
    </message>
</context>
<context>
    <name>CandidateWaitingReason</name>
    <message>
        <source>still changing</source>
        <translation>仍在变化</translation>
    </message>
    <message>
        <source>open by another process</source>
        <translation>被其他进程打开</translation>
    </message>
    <message>
        <source>locked by another process</source>
        <translation>被其他进程锁定</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>无法打开</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>not yet onboarded</source>
        <translation>尚未完成初始设置</translation>
    </message>
    <message>
        <source>no longer a plain file</source>
        <translation>已不是普通文件</translation>
    </message>
    <message>
        <source>being filed</source>
        <translation>正在整理</translation>
    </message>
    <message>
        <source>waiting for the browser&apos;s download to finish</source>
        <translation>正在等待浏览器完成下载</translation>
    </message>
    <message>
        <source>quiet for %1 of %2 s</source>
        <translation>已静止 %1 秒（需 %2 秒）</translation>
    </message>
    <message>
        <source>backing off until %1</source>
        <translation>暂缓至 %1</translation>
    </message>
</context>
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
        <source>Try &apos;quorvel --help&apos;.</source>
        <translation>运行 &apos;quorvel --help&apos; 查看用法。</translation>
    </message>
    <message>
        <source>No display is available; running headless.</source>
        <translation>没有可用的显示器；以无界面方式运行。</translation>
    </message>
    <message>
        <source>&apos;quorvel undo&apos; takes one of --last, --batch or a record ID.</source>
        <translation>&apos;quorvel undo&apos; 只接受 --last、--batch 或一个记录 ID 中的一个。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a record ID (see &apos;quorvel history --json&apos;).</source>
        <translation>&apos;%1&apos; 不是记录 ID（见 &apos;quorvel history --json&apos;）。</translation>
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
        <translation>用法： quorvel [--headless | --windowed]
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
  undo                把已整理的项目放回原处、恢复原名称（原名称已被占用时改用
                      “a (1).pdf”这样的空闲名称）；项目已改变、已不在或已被目录迁移
                      移走时拒绝
    --last              最近一次尚未撤销的整理（默认）
    --batch             最近一批的全部整理
    ID                  记录为此 ID 的那次整理（见 &apos;history --json&apos;）
    --dry-run           说明会把什么放回哪里，但不做任何改变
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

setup、pause、resume、status、organize、explain、undo 和 open-today 通过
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
  3  没有正在运行的实例（pause、resume、status、undo）
</translation>
    </message>
</context>
<context>
    <name>ControlClient</name>
    <message>
        <source>Quorvel is not running. Start it with &apos;quorvel --headless&apos; (or &apos;make run&apos;).</source>
        <translation>Quorvel 未在运行。请用 &apos;quorvel --headless&apos;（或 &apos;make run&apos;）启动它。</translation>
    </message>
    <message>
        <source>The running Quorvel instance closed the connection without answering.</source>
        <translation>正在运行的 Quorvel 实例未作答就关闭了连接。</translation>
    </message>
    <message>
        <source>The running Quorvel instance did not answer in time.</source>
        <translation>正在运行的 Quorvel 实例未及时作答。</translation>
    </message>
    <message>
        <source>The running Quorvel instance gave an answer that cannot be read.</source>
        <translation>正在运行的 Quorvel 实例返回了无法读取的答复。</translation>
    </message>
    <message>
        <source>Cannot talk to the running Quorvel instance: %1</source>
        <translation>无法与正在运行的 Quorvel 实例通信：%1</translation>
    </message>
</context>
<context>
    <name>ControlConnection</name>
    <message>
        <source>A request is one JSON object per line with a text under &quot;command&quot;.</source>
        <translation>每行一个请求，为一个 JSON 对象，其 &quot;command&quot; 下为文本。</translation>
    </message>
    <message>
        <source>The request failed unexpectedly.</source>
        <translation>请求意外失败。</translation>
    </message>
    <message>
        <source>A request line may not exceed %1 bytes.</source>
        <translation>一行请求不能超过 %1 字节。</translation>
    </message>
</context>
<context>
    <name>ControlServer</name>
    <message>
        <source>Cannot listen on the control socket %1: %2</source>
        <translation>无法在控制套接字 %1 上监听：%2</translation>
    </message>
    <message>
        <source>Too many clients are connected to Quorvel (%1); try again in a moment.</source>
        <translation>连接到 Quorvel 的客户端过多（%1）；请稍后再试。</translation>
    </message>
</context>
<context>
    <name>DesktopEntry</name>
    <message>
        <source>the Exec line ends inside an escape</source>
        <translation>Exec 行在转义符中途结束</translation>
    </message>
    <message>
        <source>the Exec line has an invalid escape</source>
        <translation>Exec 行包含无效的转义符</translation>
    </message>
    <message>
        <source>the Exec line has an unterminated quote</source>
        <translation>Exec 行的引号没有闭合</translation>
    </message>
    <message>
        <source>the desktop entry has no Exec line</source>
        <translation>桌面项没有 Exec 行</translation>
    </message>
    <message>
        <source>the Exec line ends with a lone %</source>
        <translation>Exec 行以单独的 % 结尾</translation>
    </message>
    <message>
        <source>the Exec line has an invalid field code</source>
        <translation>Exec 行包含无效的字段代码</translation>
    </message>
    <message>
        <source>the Exec line names no program</source>
        <translation>Exec 行没有指定程序</translation>
    </message>
</context>
<context>
    <name>DirectoryEventMonitorError</name>
    <message>
        <source>The monitored URL is not a directory: </source>
        <translation>监听的路径不是文件夹：</translation>
    </message>
    <message>
        <source>Unable to monitor %1: %2</source>
        <translation>无法监听 %1：%2</translation>
    </message>
    <message>
        <source>The directory monitor has not been started.</source>
        <translation>文件夹监听尚未启动。</translation>
    </message>
    <message>
        <source>The folder “%1” cannot be read: %2</source>
        <translation>无法读取文件夹“%1”：%2</translation>
    </message>
</context>
<context>
    <name>DownloadsBookmarkError</name>
    <message>
        <source>Unable to access the authorized folder at %1.</source>
        <translation>无法访问位于 %1 的已授权文件夹。</translation>
    </message>
    <message>
        <source>No Downloads folder authorization has been saved.</source>
        <translation>尚未保存“下载”文件夹授权。</translation>
    </message>
    <message>
        <source>Unable to authorize the folder at %1: it is not an accessible folder.</source>
        <translation>无法授权位于 %1 的文件夹：它不是可访问的文件夹。</translation>
    </message>
    <message>
        <source>Unable to save the Downloads folder authorization in the preferences.</source>
        <translation>无法在偏好设置中保存“下载”文件夹授权。</translation>
    </message>
    <message>
        <source>The saved Downloads folder authorization is unreadable.</source>
        <translation>已保存的“下载”文件夹授权无法读取。</translation>
    </message>
    <message>
        <source>The authorized Downloads folder is no longer at %1.</source>
        <translation>已授权的“下载”文件夹已不在 %1。</translation>
    </message>
    <message>
        <source>The folder at %1 is not the authorized Downloads folder.</source>
        <translation>位于 %1 的文件夹不是已授权的“下载”文件夹。</translation>
    </message>
</context>
<context>
    <name>DownloadsFileScanner</name>
    <message>
        <source>无法验证文件身份或相对路径。</source>
        <translation>无法验证文件身份或相对路径。</translation>
    </message>
</context>
<context>
    <name>DownloadsFileScannerError</name>
    <message>
        <source>无法递归扫描下载目录：</source>
        <translation>无法递归扫描下载目录：</translation>
    </message>
    <message>
        <source>下载目录扫描未完成（%1）：</source>
        <translation>下载目录扫描未完成（%1）：</translation>
    </message>
</context>
<context>
    <name>DownloadsFolderScanner</name>
    <message>
        <source>无法验证文件身份或相对路径。</source>
        <translation>无法验证文件身份或相对路径。</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexReconciliation</name>
    <message>
        <source>连接已关闭。</source>
        <translation>连接已关闭。</translation>
    </message>
    <message>
        <source>the index has to be filled by a whole-tree pass first</source>
        <translation>必须先完整扫描整个目录树以建立索引</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexStore</name>
    <message>
        <source>连接已关闭。</source>
        <translation>连接已关闭。</translation>
    </message>
</context>
<context>
    <name>DownloadsIndexStoreError</name>
    <message>
        <source>无法打开下载文件索引：</source>
        <translation>无法打开下载文件索引：</translation>
    </message>
    <message>
        <source>无法更新下载文件索引：</source>
        <translation>无法更新下载文件索引：</translation>
    </message>
    <message>
        <source>无法准备下载文件索引查询：</source>
        <translation>无法准备下载文件索引查询：</translation>
    </message>
    <message>
        <source>无法绑定下载文件索引查询：</source>
        <translation>无法绑定下载文件索引查询：</translation>
    </message>
    <message>
        <source>无法读取或写入下载文件索引：</source>
        <translation>无法读取或写入下载文件索引：</translation>
    </message>
    <message>
        <source>下载文件索引版本 %1 高于当前应用支持的版本。</source>
        <translation>下载文件索引版本 %1 高于当前应用支持的版本。</translation>
    </message>
    <message>
        <source>下载文件索引中包含无法解析的记录。</source>
        <translation>下载文件索引中包含无法解析的记录。</translation>
    </message>
    <message>
        <source>扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。</source>
        <translation>扫描时同一路径出现不同的文件信息，已保留原索引，等待下次扫描。</translation>
    </message>
</context>
<context>
    <name>DownloadsTreeEventMonitorError</name>
    <message>
        <source>无法创建下载目录递归监听：</source>
        <translation>无法创建下载目录递归监听：</translation>
    </message>
    <message>
        <source>无法启动下载目录递归监听：</source>
        <translation>无法启动下载目录递归监听：</translation>
    </message>
</context>
<context>
    <name>DurableFile</name>
    <message>
        <source>Cannot write “%1”: %2</source>
        <translation>无法写入“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot sync folder “%1”: %2</source>
        <translation>无法将文件夹“%1”写入磁盘：%2</translation>
    </message>
</context>
<context>
    <name>ExistingFileDateResolver</name>
    <message>
        <source>无法读取文件创建日期或修改日期。</source>
        <translation>无法读取文件创建日期或修改日期。</translation>
    </message>
</context>
<context>
    <name>ExistingFilesMovePlan</name>
    <message>
        <source> (creates %1)</source>
        <translation>（将创建 %1）</translation>
    </message>
    <message>
        <source> [waits: %1]</source>
        <translation> [等待：%1]</translation>
    </message>
    <message>
        <source> [fails: %1]</source>
        <translation> [失败：%1]</translation>
    </message>
</context>
<context>
    <name>FileFinalizationMonitorError</name>
    <message>
        <source>无法监听文件落盘状态：%1（%2）</source>
        <translation>无法监听文件落盘状态：%1（%2）</translation>
    </message>
    <message>
        <source>只能监听普通文件的落盘状态：</source>
        <translation>只能监听普通文件的落盘状态：</translation>
    </message>
</context>
<context>
    <name>FilingReversal</name>
    <message>
        <source>“%1”正被其他程序使用，未撤销整理。</source>
        <translation>“%1”正被其他程序使用，未撤销整理。</translation>
    </message>
</context>
<context>
    <name>HeadlessSession</name>
    <message>
        <source>Quorvel %1 is running headless; control socket %2. Stop it with Ctrl+C or SIGTERM.</source>
        <translation>Quorvel %1 正以无界面方式运行；控制套接字 %2。按 Ctrl+C 或发送 SIGTERM 停止。</translation>
    </message>
    <message>
        <source>Stopping.</source>
        <translation>正在停止。</translation>
    </message>
    <message>
        <source>Watching the Downloads folder for new downloads.</source>
        <translation>正在监控“下载”文件夹中的新下载。</translation>
    </message>
    <message>
        <source>No Downloads folder is authorised yet: run &apos;quorvel setup&apos; to choose it.</source>
        <translation>尚未授权“下载”文件夹：运行 &apos;quorvel setup&apos; 选择它。</translation>
    </message>
</context>
<context>
    <name>HistoryClassification</name>
    <message>
        <source>文档</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>音频</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>压缩包</source>
        <translation>压缩包</translation>
    </message>
    <message>
        <source>磁盘映像</source>
        <translation>磁盘映像</translation>
    </message>
    <message>
        <source>应用与安装包</source>
        <translation>应用与安装包</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>自动整理</source>
        <translation>自动整理</translation>
    </message>
    <message>
        <source>手动整理</source>
        <translation>手动整理</translation>
    </message>
    <message>
        <source>深度整理</source>
        <translation>深度整理</translation>
    </message>
    <message>
        <source>目录迁移</source>
        <translation>目录迁移</translation>
    </message>
    <message>
        <source>旧版记录</source>
        <translation>旧版记录</translation>
    </message>
    <message>
        <source>整理文件</source>
        <translation>整理文件</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>撤销整理</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>连接已关闭。</source>
        <translation>连接已关闭。</translation>
    </message>
    <message>
        <source>无法创建文件夹“%1”。</source>
        <translation>无法创建文件夹“%1”。</translation>
    </message>
    <message>
        <source>无法创建临时导出文件（%1）</source>
        <translation>无法创建临时导出文件（%1）</translation>
    </message>
    <message>
        <source>无法编码导出内容。</source>
        <translation>无法编码导出内容。</translation>
    </message>
</context>
<context>
    <name>HistoryStoreError</name>
    <message>
        <source>无法打开整理历史数据库：</source>
        <translation>无法打开整理历史数据库：</translation>
    </message>
    <message>
        <source>无法更新整理历史数据库：</source>
        <translation>无法更新整理历史数据库：</translation>
    </message>
    <message>
        <source>无法准备整理历史查询：</source>
        <translation>无法准备整理历史查询：</translation>
    </message>
    <message>
        <source>无法绑定整理历史查询参数：</source>
        <translation>无法绑定整理历史查询参数：</translation>
    </message>
    <message>
        <source>无法读取或写入整理历史：</source>
        <translation>无法读取或写入整理历史：</translation>
    </message>
    <message>
        <source>整理历史数据库版本 %1 高于当前应用支持的版本。</source>
        <translation>整理历史数据库版本 %1 高于当前应用支持的版本。</translation>
    </message>
    <message>
        <source>整理历史中包含无法解析的记录。</source>
        <translation>整理历史中包含无法解析的记录。</translation>
    </message>
</context>
<context>
    <name>IndexedFileQuery</name>
    <message>
        <source>下载文件索引不可用。</source>
        <translation>下载文件索引不可用。</translation>
    </message>
</context>
<context>
    <name>InstanceCommandRunner</name>
    <message>
        <source>Quorvel is starting; run &apos;quorvel setup&apos; again in a moment.</source>
        <translation>Quorvel 正在启动；请稍后再次运行 &apos;quorvel setup&apos;。</translation>
    </message>
    <message>
        <source>a deep run moves the files inside your folders and needs a confirmation: run it on a terminal, or add --yes</source>
        <translation>深度整理会移动文件夹内的文件，需要确认：请在终端中运行，或加上 --yes</translation>
    </message>
    <message>
        <source>deep organisation cancelled; nothing was moved.</source>
        <translation>已取消深度整理；没有移动任何文件。</translation>
    </message>
    <message>
        <source>Quorvel is starting; run the command again in a moment.</source>
        <translation>Quorvel 正在启动；请稍后再次运行该命令。</translation>
    </message>
    <message>
        <source>note: this system refuses the write-lease probe, so a file still open in another program cannot be told apart from a finished one; only size, time and advisory locks are checked</source>
        <translation>注意：本系统拒绝写租约探测，因此无法区分仍被其他程序打开的文件与已完成的文件；只检查大小、时间和建议锁</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>Quorvel is already running for this user (its claim is held on %1).</source>
        <translation>Quorvel 已在为当前用户运行（占用记录在 %1）。</translation>
    </message>
    <message>
        <source>Cannot prepare the folders of the instance: %1</source>
        <translation>无法准备实例的文件夹：%1</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>无法锁定 %1：%2</translation>
    </message>
</context>
<context>
    <name>ItemExplainer</name>
    <message>
        <source>no Downloads folder is authorised</source>
        <translation>尚未授权“下载”文件夹</translation>
    </message>
    <message>
        <source>not directly inside the Downloads folder %1: only items of its top level are filed automatically, and a deep manual run also files the files directly inside its ordinary folders</source>
        <translation>不在“下载”文件夹 %1 的顶层：只有顶层项目会被自动整理，手动深度整理还会整理其普通文件夹中直接包含的文件</translation>
    </message>
    <message>
        <source>a symbolic link: links are never filed</source>
        <translation>符号链接：链接永远不会被整理</translation>
    </message>
    <message>
        <source>hidden (its name starts with &quot;.&quot;): hidden items are never filed</source>
        <translation>隐藏项目（名称以“.”开头）：隐藏项目永远不会被整理</translation>
    </message>
    <message>
        <source>not a regular file (a device, socket or pipe): only files and extracted folders are filed</source>
        <translation>不是普通文件（设备、套接字或管道）：只整理文件和解压文件夹</translation>
    </message>
    <message>
        <source>its name ends in the temporary download suffix &quot;%1&quot;: a download in progress is filed once it is renamed to its final name</source>
        <translation>名称以临时下载后缀“%1”结尾：正在进行的下载会在改为最终名称后被整理</translation>
    </message>
    <message>
        <source>baseline: it was already in the folder when Quorvel began watching it, so only a manual run (&apos;quorvel organize&apos;) files it, under its own date</source>
        <translation>已有项目：Quorvel 开始监听时它已在文件夹中，因此只有手动整理（“quorvel organize”）会按它自己的日期整理它</translation>
    </message>
    <message>
        <source>no day yet: in delayed mode today&apos;s downloads stay where they are and are filed on a later day</source>
        <translation>尚未到期：延迟整理模式下，当天的下载留在原处，之后某天再整理</translation>
    </message>
    <message>
        <source>a new download, but filing it into &quot;%1&quot; would be refused now: %2 It stays where it is and is tried again later</source>
        <translation>新下载，但现在整理到“%1”会被拒绝：%2 它会留在原处，稍后重试</translation>
    </message>
    <message>
        <source>automatic organisation is paused; once resumed it is filed into &quot;%1&quot;</source>
        <translation>自动整理已暂停；恢复后会整理到“%1”</translation>
    </message>
    <message>
        <source>a new download: filed into &quot;%1&quot; once it has stayed unchanged for 2 s and no other process holds it</source>
        <translation>新下载：保持 2 秒不变且没有其他进程占用后，会整理到“%1”</translation>
    </message>
    <message>
        <source>Quorvel&apos;s own day folder for %1: never filed, never entered</source>
        <translation>Quorvel 自己的 %1 日期文件夹：永远不会被整理，也不会进入</translation>
    </message>
    <message>
        <source>Quorvel&apos;s own month or year folder: never filed, never entered</source>
        <translation>Quorvel 自己的月份或年份文件夹：永远不会被整理，也不会进入</translation>
    </message>
    <message>
        <source>a folder, and extracted-folder handling is off: folders are never filed; a deep manual run files the files directly inside it</source>
        <translation>文件夹，且解压文件夹整理已关闭：文件夹不会被整理；手动深度整理会整理其中直接包含的文件</translation>
    </message>
    <message>
        <source>the Downloads folder cannot be listed: </source>
        <translation>无法列出“下载”文件夹的内容：</translation>
    </message>
    <message>
        <source>an extracted folder, proven to be exactly the content of the archive &quot;%1&quot;: filed whole once its tree has stayed unchanged for 10 s</source>
        <translation>解压文件夹，已证实与压缩包“%1”的内容完全一致：目录树保持 10 秒不变后整体整理</translation>
    </message>
    <message>
        <source>related to an archive by its name but not proven to be exactly its content: left alone, and a deep manual run does not enter it</source>
        <translation>名称与某个压缩包相关，但未证实与其内容完全一致：保持不动，手动深度整理也不会进入</translation>
    </message>
    <message>
        <source>an ordinary folder that no archive accounts for: never filed; a deep manual run files the files directly inside it</source>
        <translation>没有对应压缩包的普通文件夹：不会被整理；手动深度整理会整理其中直接包含的文件</translation>
    </message>
    <message>
        <source>no longer there: filed on %1</source>
        <translation>已不在此处：已于 %1 整理</translation>
    </message>
    <message>
        <source>no longer there; an item of that name is in today&apos;s folder</source>
        <translation>已不在此处；今日文件夹中有同名项目</translation>
    </message>
    <message>
        <source>nothing is there</source>
        <translation>此处没有任何项目</translation>
    </message>
</context>
<context>
    <name>LibraryCommandRequest</name>
    <message>
        <source>--%1 may be given only once.</source>
        <translation>--%1 只能指定一次。</translation>
    </message>
    <message>
        <source>--%1 is only accepted by &apos;quorvel history&apos;, &apos;quorvel files&apos; or &apos;quorvel export&apos;.</source>
        <translation>--%1 只能用于 &apos;quorvel history&apos;、&apos;quorvel files&apos; 或 &apos;quorvel export&apos;。</translation>
    </message>
    <message>
        <source>--%1 is not accepted by this command.</source>
        <translation>此命令不接受 --%1。</translation>
    </message>
    <message>
        <source>&apos;quorvel export&apos; needs a format (csv or json) and a file.</source>
        <translation>&apos;quorvel export&apos; 需要一种格式（csv 或 json）和一个文件。</translation>
    </message>
    <message>
        <source>Unknown export format &apos;%1&apos;: use csv or json.</source>
        <translation>未知的导出格式“%1”：请使用 csv 或 json。</translation>
    </message>
    <message>
        <source>&apos;quorvel export&apos; needs a file.</source>
        <translation>&apos;quorvel export&apos; 需要一个文件。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;: quote a search text with spaces.</source>
        <translation>多余的参数“%1”：含空格的搜索文字请加引号。</translation>
    </message>
    <message>
        <source>--limit needs a positive whole number.</source>
        <translation>--limit 需要一个正整数。</translation>
    </message>
    <message>
        <source>Unknown outcome &apos;%1&apos;: use all, succeeded or failed.</source>
        <translation>未知的结果“%1”：请使用 all、succeeded 或 failed。</translation>
    </message>
    <message>
        <source>Unknown category &apos;%1&apos;.</source>
        <translation>未知的类别“%1”。</translation>
    </message>
    <message>
        <source>Unknown presence &apos;%1&apos;: use current, unavailable or all.</source>
        <translation>未知的存在状态“%1”：请使用 current、unavailable 或 all。</translation>
    </message>
</context>
<context>
    <name>LibraryCommandRunner</name>
    <message>
        <source>nothing to do.</source>
        <translation>无事可做。</translation>
    </message>
    <message>
        <source>导出整理记录失败：%1</source>
        <translation>导出整理记录失败：%1</translation>
    </message>
    <message>
        <source>整理历史存储不可用，无法导出。</source>
        <translation>整理历史存储不可用，无法导出。</translation>
    </message>
    <message>
        <source>正在导出整理记录：%1</source>
        <translation>正在导出整理记录：%1</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 条整理记录。</source>
        <translation>
            <numerusform>已导出 %n 条整理记录。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n records</source>
        <translation>
            <numerusform>显示 %1 条，共 %n 条记录</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files</source>
        <translation>
            <numerusform>显示 %1 个，共 %n 个文件</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryTexts</name>
    <message>
        <source>下载文件</source>
        <translation>下载文件</translation>
    </message>
    <message>
        <source>整理记录</source>
        <translation>整理记录</translation>
    </message>
    <message>
        <source>当前文件</source>
        <translation>当前文件</translation>
    </message>
    <message>
        <source>已移出或删除</source>
        <translation>已移出或删除</translation>
    </message>
    <message>
        <source>全部文件</source>
        <translation>全部文件</translation>
    </message>
    <message>
        <source>最新修改</source>
        <translation>最新修改</translation>
    </message>
    <message>
        <source>最早修改</source>
        <translation>最早修改</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>当前存在</source>
        <translation>当前存在</translation>
    </message>
    <message>
        <source>%1，%2，%3</source>
        <translation>%1，%2，%3</translation>
    </message>
    <message>
        <source>整理成功</source>
        <translation>整理成功</translation>
    </message>
    <message>
        <source>整理失败</source>
        <translation>整理失败</translation>
    </message>
    <message>
        <source>双击或执行“在访达中显示”可打开文件位置</source>
        <translation>双击或执行“在访达中显示”可打开文件位置</translation>
    </message>
    <message>
        <source>双击或执行“在访达中显示”可打开文件所在位置</source>
        <translation>双击或执行“在访达中显示”可打开文件所在位置</translation>
    </message>
    <message>
        <source>双击在访达中显示；右键可添加到%1。</source>
        <translation>双击在访达中显示；右键可添加到%1。</translation>
    </message>
    <message>
        <source>只读索引整个下载目录；暂停自动整理不会暂停索引。</source>
        <translation>只读索引整个下载目录；暂停自动整理不会暂停索引。</translation>
    </message>
    <message>
        <source>双击任一记录可在访达中显示文件</source>
        <translation>双击任一记录可在访达中显示文件</translation>
    </message>
    <message>
        <source>在访达中显示</source>
        <translation>在访达中显示</translation>
    </message>
    <message>
        <source>添加到Stowly</source>
        <translation>添加到Stowly</translation>
    </message>
    <message>
        <source>双击在访达中显示；右键打开更多操作</source>
        <translation>双击在访达中显示；右键打开更多操作</translation>
    </message>
    <message>
        <source>撤销整理</source>
        <translation>撤销整理</translation>
    </message>
</context>
<context>
    <name>LocalMetadataStore</name>
    <message>
        <source>Missing value for key “%1”.</source>
        <translation>键“%1”缺少值。</translation>
    </message>
    <message>
        <source>Expected a string.</source>
        <translation>应为字符串。</translation>
    </message>
    <message>
        <source>Expected a boolean.</source>
        <translation>应为布尔值。</translation>
    </message>
    <message>
        <source>Expected a number of seconds.</source>
        <translation>应为秒数。</translation>
    </message>
    <message>
        <source>Date out of range.</source>
        <translation>日期超出范围。</translation>
    </message>
    <message>
        <source>Expected an object.</source>
        <translation>应为对象。</translation>
    </message>
    <message>
        <source>Managed day folder identity, path, or pending migration is invalid.</source>
        <translation>受管理日期目录的身份、路径或待完成迁移无效。</translation>
    </message>
    <message>
        <source>Unknown value “%1”.</source>
        <translation>未知的值“%1”。</translation>
    </message>
    <message>
        <source>Invalid UUID string: </source>
        <translation>无效的 UUID 字符串：</translation>
    </message>
    <message>
        <source>Expected an integer.</source>
        <translation>应为整数。</translation>
    </message>
    <message>
        <source>No user data folder is available.</source>
        <translation>没有可用的用户数据文件夹。</translation>
    </message>
    <message>
        <source>Cannot create the folder “%1”: %2</source>
        <translation>无法创建文件夹“%1”：%2</translation>
    </message>
    <message>
        <source>Cannot read “%1”: %2</source>
        <translation>无法读取“%1”：%2</translation>
    </message>
    <message>
        <source>The metadata file is not valid JSON: %1 at offset %2.</source>
        <translation>元数据文件不是有效的 JSON：%1（偏移量 %2）。</translation>
    </message>
    <message>
        <source>The metadata file does not hold an object.</source>
        <translation>元数据文件不包含对象。</translation>
    </message>
    <message>
        <source>Expected an array.</source>
        <translation>应为数组。</translation>
    </message>
</context>
<context>
    <name>LocalMetadataStoreError</name>
    <message>
        <source>Invalid managed-folder date identifier: </source>
        <translation>无效的受管理目录日期标识：</translation>
    </message>
    <message>
        <source>Invalid managed-folder relative path: </source>
        <translation>无效的受管理目录相对路径：</translation>
    </message>
    <message>
        <source>Duplicate managed-folder date identifier: </source>
        <translation>重复的受管理目录日期标识：</translation>
    </message>
    <message>
        <source>Managed-folder directory identity is invalid.</source>
        <translation>受管理目录的文件夹身份无效。</translation>
    </message>
    <message>
        <source>Managed-folder pending migration is invalid.</source>
        <translation>受管理目录的待完成迁移无效。</translation>
    </message>
</context>
<context>
    <name>LoginItemError</name>
    <message>
        <source>Launch at login is not available: no autostart folder or program path is known.</source>
        <translation>无法使用登录时自动启动：未知自动启动文件夹或程序路径。</translation>
    </message>
    <message>
        <source>Unable to write the autostart entry at %1: %2</source>
        <translation>无法写入位于 %1 的自动启动项：%2</translation>
    </message>
    <message>
        <source>Unable to remove the autostart entry at %1: %2</source>
        <translation>无法移除位于 %1 的自动启动项：%2</translation>
    </message>
</context>
<context>
    <name>LoginItemService</name>
    <message>
        <source>cannot create %1</source>
        <translation>无法创建 %1</translation>
    </message>
</context>
<context>
    <name>ManagedFolderMigrator</name>
    <message>
        <source>受管理目录的完整日期无效。</source>
        <translation>受管理目录的完整日期无效。</translation>
    </message>
    <message>
        <source>受管理目录路径无效。</source>
        <translation>受管理目录路径无效。</translation>
    </message>
    <message>
        <source>目录迁移意图缺少明确的目标存在性预期。</source>
        <translation>目录迁移意图缺少明确的目标存在性预期。</translation>
    </message>
    <message>
        <source>目录迁移已暂停。</source>
        <translation>目录迁移已暂停。</translation>
    </message>
    <message>
        <source>受管理路径不再是目录。</source>
        <translation>受管理路径不再是目录。</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，已拒绝操作。</source>
        <translation>受管理目录的文件系统身份已变化，已拒绝操作。</translation>
    </message>
    <message>
        <source>目录迁移意图尚未持久化，已拒绝移动。</source>
        <translation>目录迁移意图尚未持久化，已拒绝移动。</translation>
    </message>
    <message>
        <source>受管理目录缺少可验证的文件系统身份。</source>
        <translation>受管理目录缺少可验证的文件系统身份。</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，已拒绝迁移。</source>
        <translation>受管理目录的文件系统身份已变化，已拒绝迁移。</translation>
    </message>
    <message>
        <source>迁移目标在意图保存后发生变化，已拒绝合并。</source>
        <translation>迁移目标在意图保存后发生变化，已拒绝合并。</translation>
    </message>
</context>
<context>
    <name>PrivateDirectory</name>
    <message>
        <source>Cannot create the folder %1: %2</source>
        <translation>无法创建文件夹 %1：%2</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>无法打开文件夹 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a folder (a symbolic link is not accepted).</source>
        <translation>%1 不是文件夹（不接受符号链接）。</translation>
    </message>
    <message>
        <source>The folder %1 belongs to another user.</source>
        <translation>文件夹 %1 属于其他用户。</translation>
    </message>
    <message>
        <source>The folder %1 is open to other users; it must have mode 0700.</source>
        <translation>文件夹 %1 对其他用户开放；其权限必须为 0700。</translation>
    </message>
</context>
<context>
    <name>QuorvelControllerError</name>
    <message>
        <source>授权的文件夹不存在或不再是文件夹。</source>
        <translation>授权的文件夹不存在或不再是文件夹。</translation>
    </message>
    <message>
        <source>已保存的授权不再指向当前用户的“下载”文件夹。</source>
        <translation>已保存的授权不再指向当前用户的“下载”文件夹。</translation>
    </message>
    <message>
        <source>无法验证迁移后目录的文件系统身份。</source>
        <translation>无法验证迁移后目录的文件系统身份。</translation>
    </message>
</context>
<context>
    <name>QuorvelShellController</name>
    <message>
        <source>The setup request names no folder.</source>
        <translation>设置请求没有指定文件夹。</translation>
    </message>
    <message>
        <source>The explain request names no item.</source>
        <translation>说明请求没有指定项目。</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>未知的命令“%1”。</translation>
    </message>
    <message>
        <source>Nothing would be moved.</source>
        <translation>不会移动任何文件。</translation>
    </message>
    <message>
        <source>
Some items were still not final after 10 minutes.</source>
        <translation>
部分项目在 10 分钟后仍未完成。</translation>
    </message>
    <message>
        <source>Unknown setting; the settings are %1.</source>
        <translation>未知的设置；可用的设置有 %1。</translation>
    </message>
    <message>
        <source>The settings request gives no on or off value.</source>
        <translation>设置请求没有给出 on 或 off。</translation>
    </message>
    <message>
        <source>The open-today request names an invalid display.</source>
        <translation>打开今日文件夹的请求指定了无效的显示器。</translation>
    </message>
    <message>
        <source>Quorvel is starting; today&apos;s folder opens once it has started.</source>
        <translation>Quorvel 正在启动；启动完成后将打开今日文件夹。</translation>
    </message>
</context>
<context>
    <name>RuntimeFolder</name>
    <message>
        <source>No runtime folder: XDG_RUNTIME_DIR is unset and the system offers none; set XDG_RUNTIME_DIR to an absolute path such as /run/user/%1.</source>
        <translation>没有运行时文件夹：XDG_RUNTIME_DIR 未设置，系统也未提供；请把 XDG_RUNTIME_DIR 设为绝对路径，例如 /run/user/%1。</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR must be an absolute path, not “%1”; set it to one such as /run/user/%2.</source>
        <translation>XDG_RUNTIME_DIR 必须是绝对路径，不能是“%1”；请设为例如 /run/user/%2。</translation>
    </message>
    <message>
        <source>No usable data folder (“%1”): set HOME, or XDG_DATA_HOME to an absolute path.</source>
        <translation>没有可用的数据文件夹（“%1”）：请设置 HOME，或把 XDG_DATA_HOME 设为绝对路径。</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1.</source>
        <translation>无法创建数据文件夹 %1。</translation>
    </message>
</context>
<context>
    <name>ScreenshotTour</name>
    <message>
        <source>目标文件夹中已有同名文件，且无法确认两者相同，已保留原文件。</source>
        <translation>目标文件夹中已有同名文件，且无法确认两者相同，已保留原文件。</translation>
    </message>
    <message>
        <source>无法打开下载文件索引数据库：磁盘 I/O 错误。</source>
        <translation>无法打开下载文件索引数据库：磁盘 I/O 错误。</translation>
    </message>
    <message>
        <source>不存在的文件</source>
        <translation>不存在的文件</translation>
    </message>
    <message>
        <source>无法读取整理记录数据库：文件已损坏。</source>
        <translation>无法读取整理记录数据库：文件已损坏。</translation>
    </message>
</context>
<context>
    <name>SetupFolderChoice</name>
    <message>
        <source>请选择当前用户的“下载”文件夹。</source>
        <translation>请选择当前用户的“下载”文件夹。</translation>
    </message>
    <message>
        <source>No download folder is set for this user. Set XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs, or name the folder with --folder.</source>
        <translation>当前用户没有设置下载文件夹。请在 ~/.config/user-dirs.dirs 中设置 XDG_DOWNLOAD_DIR，或用 --folder 指定文件夹。</translation>
    </message>
    <message>
        <source>%1 does not exist or is not a folder.</source>
        <translation>%1 不存在或不是文件夹。</translation>
    </message>
</context>
<context>
    <name>SqliteConnection</name>
    <message>
        <source>数据库文件不存在。</source>
        <translation>数据库文件不存在。</translation>
    </message>
</context>
<context>
    <name>SqliteError</name>
    <message>
        <source>未知错误</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>SqliteStatement</name>
    <message>
        <source>statement returned a row</source>
        <translation>语句返回了数据行</translation>
    </message>
</context>
<context>
    <name>StoredSettingSwitches</name>
    <message>
        <source>The preferences file %1 could not be written.</source>
        <translation>无法写入偏好设置文件 %1。</translation>
    </message>
</context>
<context>
    <name>StowlyIntegrationContract</name>
    <message>
        <source>the desktop entry cannot be read</source>
        <translation>无法读取桌面项</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>无法启动 %1：%2</translation>
    </message>
</context>
<context>
    <name>quorvel::AppcastFetcher</name>
    <message>
        <source>更新地址无效，只支持 https:// 地址（http:// 仅限本机）</source>
        <translation>更新地址无效，只支持 https:// 地址（http:// 仅限本机）</translation>
    </message>
    <message>
        <source>更新服务器返回 HTTP %1</source>
        <translation>更新服务器返回 HTTP %1</translation>
    </message>
    <message>
        <source>更新服务器在 %1 秒内没有响应</source>
        <translation>更新服务器在 %1 秒内没有响应</translation>
    </message>
    <message>
        <source>无法连接更新服务器（%1）</source>
        <translation>无法连接更新服务器（%1）</translation>
    </message>
    <message>
        <source>更新信息超过 %1 KB，已停止下载</source>
        <translation>更新信息超过 %1 KB，已停止下载</translation>
    </message>
</context>
<context>
    <name>quorvel::CandidatePipeline</name>
    <message>
        <source>无法读取“下载”文件夹：</source>
        <translation>无法读取“下载”文件夹：</translation>
    </message>
    <message>
        <source>无法监控“下载”文件夹：</source>
        <translation>无法监控“下载”文件夹：</translation>
    </message>
    <message>
        <source>文件夹监听已中断，请重新授权：</source>
        <translation>文件夹监听已中断，请重新授权：</translation>
    </message>
    <message>
        <source>无法确认“%1”已最终落盘，未移动该文件。</source>
        <translation>无法确认“%1”已最终落盘，未移动该文件。</translation>
    </message>
    <message>
        <source>无法扫描“下载”文件夹，请重新授权：</source>
        <translation>无法扫描“下载”文件夹，请重新授权：</translation>
    </message>
    <message>
        <source>无法准备目标日期目录。</source>
        <translation>无法准备目标日期目录。</translation>
    </message>
    <message>
        <source>无法写入日期目录所有权标记：</source>
        <translation>无法写入日期目录所有权标记：</translation>
    </message>
    <message>
        <source>无法保存整理记录，自动整理已暂停：</source>
        <translation>无法保存整理记录，自动整理已暂停：</translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>无法保存受管理目录信息，自动整理已暂停：</translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>无法更新受管理目录记录；自动整理已暂停：</translation>
    </message>
</context>
<context>
    <name>quorvel::CategoryMenuButton</name>
    <message>
        <source>全部类型</source>
        <translation>全部类型</translation>
    </message>
    <message>
        <source>文件类型</source>
        <translation>文件类型</translation>
    </message>
</context>
<context>
    <name>quorvel::ControllerState</name>
    <message>
        <source>下载</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>quorvel::DeepOrganizationAlert</name>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>仍要深度整理</source>
        <translation>仍要深度整理</translation>
    </message>
    <message>
        <source>深度整理会改变现有文件夹结构</source>
        <translation>深度整理会改变现有文件夹结构</translation>
    </message>
    <message>
        <source>Quorvel 将移动“下载”目录顶层及下一层文件夹中的文件。原有分类和文件夹结构可能被破坏，且无法自动撤销。确认继续吗？</source>
        <translation>Quorvel 将移动“下载”目录顶层及下一层文件夹中的文件。原有分类和文件夹结构可能被破坏，且无法自动撤销。确认继续吗？</translation>
    </message>
</context>
<context>
    <name>quorvel::ExistingFilesOrganizer</name>
    <message numerus="yes">
        <source>正在确认 %n 个项目是否已下载或解压完成…</source>
        <translation>
            <numerusform>正在确认 %n 个项目是否已下载或解压完成…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在确认 %n 个文件（含下一层文件夹）是否可安全整理…</source>
        <translation>
            <numerusform>正在确认 %n 个文件（含下一层文件夹）是否可安全整理…</numerusform>
        </translation>
    </message>
    <message>
        <source>没有需要整理的顶层文件或已识别的解压文件夹。</source>
        <translation>没有需要整理的顶层文件或已识别的解压文件夹。</translation>
    </message>
    <message>
        <source>顶层和下一层文件夹中没有需要整理的文件。</source>
        <translation>顶层和下一层文件夹中没有需要整理的文件。</translation>
    </message>
    <message>
        <source>本地记录存储不可用，未移动任何文件。</source>
        <translation>本地记录存储不可用，未移动任何文件。</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>请先授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>无法读取“下载”文件夹，请重新授权：</source>
        <translation>无法读取“下载”文件夹，请重新授权：</translation>
    </message>
</context>
<context>
    <name>quorvel::FilingUndo</name>
    <message numerus="yes">
        <source>可以撤销 %n 项整理。</source>
        <translation>
            <numerusform>可以撤销 %n 项整理。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>可以撤销 %n 项整理，%1 项不能撤销。</source>
        <translation>
            <numerusform>可以撤销 %n 项整理，%1 项不能撤销。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>未撤销任何整理：%n 项不能撤销。</source>
        <translation>
            <numerusform>未撤销任何整理：%n 项不能撤销。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销 %n 项整理。</source>
        <translation>
            <numerusform>已撤销 %n 项整理。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已撤销 %n 项整理，%1 项未能撤销。</source>
        <translation>
            <numerusform>已撤销 %n 项整理，%1 项未能撤销。</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1”已不在整理后的位置，未撤销整理。</source>
        <translation>“%1”已不在整理后的位置，未撤销整理。</translation>
    </message>
    <message>
        <source>“%1”已不是当初整理的那一项（已被替换），未撤销整理。</source>
        <translation>“%1”已不是当初整理的那一项（已被替换），未撤销整理。</translation>
    </message>
    <message>
        <source>“%1”原来所在的文件夹已不存在，未撤销整理。</source>
        <translation>“%1”原来所在的文件夹已不存在，未撤销整理。</translation>
    </message>
    <message>
        <source>“%1”原来所在的文件夹已变成链接，未撤销整理。</source>
        <translation>“%1”原来所在的文件夹已变成链接，未撤销整理。</translation>
    </message>
    <message>
        <source>“%1”未能放回原处，未撤销整理。</source>
        <translation>“%1”未能放回原处，未撤销整理。</translation>
    </message>
    <message>
        <source>本地记录存储不可用，未撤销整理。</source>
        <translation>本地记录存储不可用，未撤销整理。</translation>
    </message>
    <message>
        <source>“%1”将以“%2”放回“%3”（原名称已被占用）。</source>
        <translation>“%1”将以“%2”放回“%3”（原名称已被占用）。</translation>
    </message>
    <message>
        <source>“%1”将放回“%2”。</source>
        <translation>“%1”将放回“%2”。</translation>
    </message>
    <message>
        <source>“%1”未撤销整理：无法保存撤销信息。</source>
        <translation>“%1”未撤销整理：无法保存撤销信息。</translation>
    </message>
    <message>
        <source>“%1”未能放回原处：%2</source>
        <translation>“%1”未能放回原处：%2</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>已撤销整理：原名称“%1”已被占用，已以“%2”放回原处。</source>
        <translation>已撤销整理：原名称“%1”已被占用，已以“%2”放回原处。</translation>
    </message>
    <message>
        <source>已撤销整理：“%1”已放回原处。</source>
        <translation>已撤销整理：“%1”已放回原处。</translation>
    </message>
    <message>
        <source>无法保存整理记录，自动整理已暂停：%1</source>
        <translation>无法保存整理记录，自动整理已暂停：%1</translation>
    </message>
    <message>
        <source>“%1”所在的日期目录已被目录迁移移走，未撤销整理。</source>
        <translation>“%1”所在的日期目录已被目录迁移移走，未撤销整理。</translation>
    </message>
    <message>
        <source>目录迁移正在进行或尚待完成，暂时不能撤销整理。</source>
        <translation>目录迁移正在进行或尚待完成，暂时不能撤销整理。</translation>
    </message>
    <message>
        <source>没有可以撤销的整理。</source>
        <translation>没有可以撤销的整理。</translation>
    </message>
    <message>
        <source>这条记录不是一次成功的整理，不能撤销。</source>
        <translation>这条记录不是一次成功的整理，不能撤销。</translation>
    </message>
    <message>
        <source>这次整理已经撤销过了。</source>
        <translation>这次整理已经撤销过了。</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>请先授权“下载”文件夹。</translation>
    </message>
</context>
<context>
    <name>quorvel::FolderAuthorization</name>
    <message>
        <source>授权 Quorvel 访问“下载”文件夹</source>
        <translation>授权 Quorvel 访问“下载”文件夹</translation>
    </message>
    <message>
        <source>请选择当前用户的“下载”文件夹。Quorvel 整理顶层文件与已识别的解压文件夹；深度整理仅在你再次确认后处理下一层文件夹中的文件。</source>
        <translation>请选择当前用户的“下载”文件夹。Quorvel 整理顶层文件与已识别的解压文件夹；深度整理仅在你再次确认后处理下一层文件夹中的文件。</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>授权</translation>
    </message>
    <message>
        <source>Quorvel 不整理根文件夹 /。</source>
        <translation>Quorvel 不整理根文件夹 /。</translation>
    </message>
    <message>
        <source>Quorvel 不整理主文件夹 %1 本身。</source>
        <translation>Quorvel 不整理主文件夹 %1 本身。</translation>
    </message>
    <message>
        <source>当前用户的“下载”文件夹被设为了它（停用 xdg-user-dirs 时会这样）：请在 ~/.config/user-dirs.dirs 中把 XDG_DOWNLOAD_DIR 设为单独的文件夹，例如 &quot;$HOME/Downloads&quot;，然后重新授权。</source>
        <translation>当前用户的“下载”文件夹被设为了它（停用 xdg-user-dirs 时会这样）：请在 ~/.config/user-dirs.dirs 中把 XDG_DOWNLOAD_DIR 设为单独的文件夹，例如 &quot;$HOME/Downloads&quot;，然后重新授权。</translation>
    </message>
</context>
<context>
    <name>quorvel::FreedesktopNotificationCenter</name>
    <message>
        <source>The notification server did not answer.</source>
        <translation>通知服务没有响应。</translation>
    </message>
    <message>
        <source>No session bus is available.</source>
        <translation>没有可用的会话总线。</translation>
    </message>
    <message>
        <source>The notification server gave an unexpected answer.</source>
        <translation>通知服务返回了意外的应答。</translation>
    </message>
</context>
<context>
    <name>quorvel::HistoryFilterBar</name>
    <message>
        <source>结果</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>导出当前整理记录查询</source>
        <translation>导出当前整理记录查询</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>导出 JSON…</source>
        <translation>导出 JSON…</translation>
    </message>
    <message>
        <source>操作类型</source>
        <translation>操作类型</translation>
    </message>
    <message>
        <source>只显示一种操作的记录</source>
        <translation>只显示一种操作的记录</translation>
    </message>
    <message>
        <source>全部操作</source>
        <translation>全部操作</translation>
    </message>
</context>
<context>
    <name>quorvel::IndexedFileCardDelegate</name>
    <message>
        <source>修改于 %1</source>
        <translation>修改于 %1</translation>
    </message>
</context>
<context>
    <name>quorvel::IndexedFileFilterBar</name>
    <message>
        <source>重置</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>选择按文件修改时间从新到旧或从旧到新排列</source>
        <translation>选择按文件修改时间从新到旧或从旧到新排列</translation>
    </message>
    <message>
        <source>修改时间排序：%1</source>
        <translation>修改时间排序：%1</translation>
    </message>
</context>
<context>
    <name>quorvel::InotifyHub</name>
    <message>
        <source>The limit of watched folders and files (fs.inotify.max_user_watches) is exhausted</source>
        <translation>可监听的文件夹和文件数量已达上限（fs.inotify.max_user_watches）</translation>
    </message>
</context>
<context>
    <name>quorvel::LibraryQueries</name>
    <message>
        <source>请先重新授权“下载”文件夹。</source>
        <translation>请先重新授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>索引路径不在当前授权的“下载”文件夹内。</source>
        <translation>索引路径不在当前授权的“下载”文件夹内。</translation>
    </message>
    <message>
        <source>文件及其最后记录位置已不存在。</source>
        <translation>文件及其最后记录位置已不存在。</translation>
    </message>
    <message>
        <source>文件已移动或删除，已打开最后记录位置。</source>
        <translation>文件已移动或删除，已打开最后记录位置。</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>请先授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>记录中的文件和所在文件夹已不存在，或路径不在当前授权的“下载”文件夹内。</source>
        <translation>记录中的文件和所在文件夹已不存在，或路径不在当前授权的“下载”文件夹内。</translation>
    </message>
    <message>
        <source>记录中的文件可能已移动或删除，已打开其记录位置。</source>
        <translation>记录中的文件可能已移动或删除，已打开其记录位置。</translation>
    </message>
    <message>
        <source>该下载记录对应的文件已移动、删除或被替换，无法添加到%1。</source>
        <translation>该下载记录对应的文件已移动、删除或被替换，无法添加到%1。</translation>
    </message>
    <message>
        <source>该整理记录对应的文件已移动或删除，无法添加到%1。</source>
        <translation>该整理记录对应的文件已移动或删除，无法添加到%1。</translation>
    </message>
    <message>
        <source>Quorvel-整理记录-</source>
        <translation>Quorvel-整理记录-</translation>
    </message>
    <message>
        <source>整理历史存储不可用，无法导出。</source>
        <translation>整理历史存储不可用，无法导出。</translation>
    </message>
    <message>
        <source>导出整理记录</source>
        <translation>导出整理记录</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>导出整理记录失败：</source>
        <translation>导出整理记录失败：</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 条整理记录。</source>
        <translation>
            <numerusform>已导出 %n 条整理记录。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quorvel::LibraryQueryMessage</name>
    <message>
        <source>清除筛选条件</source>
        <translation>清除筛选条件</translation>
    </message>
</context>
<context>
    <name>quorvel::LibrarySearchField</name>
    <message>
        <source>清除搜索文字</source>
        <translation>清除搜索文字</translation>
    </message>
</context>
<context>
    <name>quorvel::ManagedFolderMigration</name>
    <message>
        <source>无法升级旧版日期目录：</source>
        <translation>无法升级旧版日期目录：</translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>无法保存受管理目录信息，自动整理已暂停：</translation>
    </message>
    <message>
        <source>旧版受管理目录缺少可验证身份，未执行迁移。</source>
        <translation>旧版受管理目录缺少可验证身份，未执行迁移。</translation>
    </message>
    <message>
        <source>无法升级受管理目录身份：</source>
        <translation>无法升级受管理目录身份：</translation>
    </message>
    <message>
        <source>受管理目录的所有权标记已变化，未执行迁移。</source>
        <translation>受管理目录的所有权标记已变化，未执行迁移。</translation>
    </message>
    <message>
        <source>无法写入受管理目录所有权标记：</source>
        <translation>无法写入受管理目录所有权标记：</translation>
    </message>
    <message>
        <source>受管理目录的文件系统身份已变化，未执行迁移。</source>
        <translation>受管理目录的文件系统身份已变化，未执行迁移。</translation>
    </message>
    <message>
        <source>无法升级受管理目录的持久身份：</source>
        <translation>无法升级受管理目录的持久身份：</translation>
    </message>
    <message>
        <source>无法升级目录迁移意图的持久身份：</source>
        <translation>无法升级目录迁移意图的持久身份：</translation>
    </message>
    <message>
        <source>受管理目录的完整日期无效。</source>
        <translation>受管理目录的完整日期无效。</translation>
    </message>
    <message>
        <source>目录迁移目标路径无效，未执行迁移。</source>
        <translation>目录迁移目标路径无效，未执行迁移。</translation>
    </message>
    <message>
        <source>目录迁移目标无法验证或不是普通目录，未执行迁移。</source>
        <translation>目录迁移目标无法验证或不是普通目录，未执行迁移。</translation>
    </message>
    <message>
        <source>迁移目标是未经 Quorvel 管理的已有目录；为避免移动用户文件，已拒绝合并。</source>
        <translation>迁移目标是未经 Quorvel 管理的已有目录；为避免移动用户文件，已拒绝合并。</translation>
    </message>
    <message>
        <source>无法保存目录迁移意图，未移动任何目录：</source>
        <translation>无法保存目录迁移意图，未移动任何目录：</translation>
    </message>
    <message>
        <source>目录已迁移，但元数据更新失败；自动整理已暂停：</source>
        <translation>目录已迁移，但元数据更新失败；自动整理已暂停：</translation>
    </message>
    <message>
        <source>无法验证受管理目录身份，自动整理已暂停。</source>
        <translation>无法验证受管理目录身份，自动整理已暂停。</translation>
    </message>
    <message>
        <source>无法更新受管理目录身份：</source>
        <translation>无法更新受管理目录身份：</translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>无法更新受管理目录记录；自动整理已暂停：</translation>
    </message>
    <message>
        <source>迁移意图仍存在，但来源与可验证目标均不可用。</source>
        <translation>迁移意图仍存在，但来源与可验证目标均不可用。</translation>
    </message>
    <message>
        <source>无法安全恢复未完成的目录迁移，记录已保留并暂停自动整理。</source>
        <translation>无法安全恢复未完成的目录迁移，记录已保留并暂停自动整理。</translation>
    </message>
    <message>
        <source>目录迁移已暂停；恢复自动整理后会从已保存的迁移意图继续。</source>
        <translation>目录迁移已暂停；恢复自动整理后会从已保存的迁移意图继续。</translation>
    </message>
    <message>
        <source>目录迁移未能安全完成，已暂停：</source>
        <translation>目录迁移未能安全完成，已暂停：</translation>
    </message>
    <message>
        <source>目录迁移未能安全完成，自动整理已暂停。</source>
        <translation>目录迁移未能安全完成，自动整理已暂停。</translation>
    </message>
    <message>
        <source>无法保存迁移记录；自动整理已暂停：</source>
        <translation>无法保存迁移记录；自动整理已暂停：</translation>
    </message>
</context>
<context>
    <name>quorvel::MenuBarView</name>
    <message>
        <source>在访达中打开今天的归档文件夹</source>
        <translation>在访达中打开今天的归档文件夹</translation>
    </message>
    <message>
        <source>文件查询</source>
        <translation>文件查询</translation>
    </message>
    <message>
        <source>搜索下载目录中的当前文件或查看完整整理记录</source>
        <translation>搜索下载目录中的当前文件或查看完整整理记录</translation>
    </message>
    <message>
        <source>Quorvel，版本 %1 可更新</source>
        <translation>Quorvel，版本 %1 可更新</translation>
    </message>
    <message>
        <source>Quorvel，已暂停</source>
        <translation>Quorvel，已暂停</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>打开整理、文件夹、自动化与更新设置</source>
        <translation>打开整理、文件夹、自动化与更新设置</translation>
    </message>
    <message>
        <source>需要访问“下载”文件夹</source>
        <translation>需要访问“下载”文件夹</translation>
    </message>
    <message>
        <source>重新授权后，Quorvel 才能继续整理文件。</source>
        <translation>重新授权后，Quorvel 才能继续整理文件。</translation>
    </message>
    <message>
        <source>授权</source>
        <translation>授权</translation>
    </message>
    <message>
        <source>重新授权下载文件夹</source>
        <translation>重新授权下载文件夹</translation>
    </message>
    <message>
        <source>打开今日文件夹</source>
        <translation>打开今日文件夹</translation>
    </message>
    <message>
        <source>今日下载</source>
        <translation>今日下载</translation>
    </message>
    <message>
        <source>今天还没有下载文件，打开今日文件夹</source>
        <translation>今天还没有下载文件，打开今日文件夹</translation>
    </message>
    <message>
        <source>今天还没有下载文件</source>
        <translation>今天还没有下载文件</translation>
    </message>
    <message>
        <source>今日下载文件列表，打开今日文件夹</source>
        <translation>今日下载文件列表，打开今日文件夹</translation>
    </message>
    <message>
        <source>版本 %1（构建 %2）</source>
        <translation>版本 %1（构建 %2）</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>退出 Quorvel</source>
        <translation>退出 Quorvel</translation>
    </message>
    <message>
        <source>停止监控并退出应用</source>
        <translation>停止监控并退出应用</translation>
    </message>
    <message>
        <source>等待文件夹授权</source>
        <translation>等待文件夹授权</translation>
    </message>
    <message>
        <source>自动整理已暂停</source>
        <translation>自动整理已暂停</translation>
    </message>
    <message>
        <source>自动整理已开启</source>
        <translation>自动整理已开启</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>开启</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>开启自动整理</source>
        <translation>开启自动整理</translation>
    </message>
    <message>
        <source>暂停自动整理</source>
        <translation>暂停自动整理</translation>
    </message>
    <message>
        <source>恢复监控并整理新的已完成下载</source>
        <translation>恢复监控并整理新的已完成下载</translation>
    </message>
    <message>
        <source>立即停止处理新的下载文件</source>
        <translation>立即停止处理新的下载文件</translation>
    </message>
    <message>
        <source>未授权文件夹</source>
        <translation>未授权文件夹</translation>
    </message>
    <message numerus="yes">
        <source>今日下载，共 %n 个文件，打开今日文件夹</source>
        <translation>
            <numerusform>今日下载，共 %n 个文件，打开今日文件夹</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quorvel::OnboardingView</name>
    <message>
        <source>欢迎使用 Quorvel</source>
        <translation>欢迎使用 Quorvel</translation>
    </message>
    <message>
        <source>Quorvel 会在下载完成后，按日期自动整理“下载”文件夹。最近的文件保持在浅层目录，较早的文件会按月和年份逐步收纳。</source>
        <translation>Quorvel 会在下载完成后，按日期自动整理“下载”文件夹。最近的文件保持在浅层目录，较早的文件会按月和年份逐步收纳。</translation>
    </message>
    <message>
        <source>macOS 需要你明确授权。Quorvel 整理顶层文件，并核对 ZIP、RAR、7z 清单后整体归档解压文件夹。识别只在本机进行；深度整理下一层文件夹中的文件需要另行确认。</source>
        <translation>macOS 需要你明确授权。Quorvel 整理顶层文件，并核对 ZIP、RAR、7z 清单后整体归档解压文件夹。识别只在本机进行；深度整理下一层文件夹中的文件需要另行确认。</translation>
    </message>
    <message>
        <source>打开系统文件夹选择器</source>
        <translation>打开系统文件夹选择器</translation>
    </message>
    <message>
        <source>完成设置前必须授权一个文件夹。</source>
        <translation>完成设置前必须授权一个文件夹。</translation>
    </message>
    <message>
        <source>选择“下载”文件夹</source>
        <translation>选择“下载”文件夹</translation>
    </message>
    <message>
        <source>登录时自动启动</source>
        <translation>登录时自动启动</translation>
    </message>
    <message>
        <source>可稍后在菜单栏面板中更改</source>
        <translation>可稍后在菜单栏面板中更改</translation>
    </message>
    <message>
        <source>登录 macOS 后静默运行，并监控新的下载。</source>
        <translation>登录 macOS 后静默运行，并监控新的下载。</translation>
    </message>
    <message>
        <source>立即整理已有文件</source>
        <translation>立即整理已有文件</translation>
    </message>
    <message>
        <source>关闭时不会自动整理授权前已经存在的文件</source>
        <translation>关闭时不会自动整理授权前已经存在的文件</translation>
    </message>
    <message>
        <source>整理顶层已有文件与能识别的解压文件夹。文件夹会整体移动，内部结构保持不变；普通文件夹保持原位。</source>
        <translation>整理顶层已有文件与能识别的解压文件夹。文件夹会整体移动，内部结构保持不变；普通文件夹保持原位。</translation>
    </message>
    <message>
        <source>选择运行方式</source>
        <translation>选择运行方式</translation>
    </message>
    <message>
        <source>所有整理和记录都只保存在这台 Mac 上；Quorvel 不上传文件或文件名。启用更新检查时，仅连接官方网站获取版本信息与安装包。</source>
        <translation>所有整理和记录都只保存在这台 Mac 上；Quorvel 不上传文件或文件名。启用更新检查时，仅连接官方网站获取版本信息与安装包。</translation>
    </message>
    <message>
        <source>请先选择文件夹</source>
        <translation>请先选择文件夹</translation>
    </message>
    <message>
        <source>完成设置</source>
        <translation>完成设置</translation>
    </message>
    <message>
        <source>已授权</source>
        <translation>已授权</translation>
    </message>
    <message>
        <source>尚未授权</source>
        <translation>尚未授权</translation>
    </message>
    <message>
        <source>重新选择…</source>
        <translation>重新选择…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message>
        <source>重新选择下载文件夹</source>
        <translation>重新选择下载文件夹</translation>
    </message>
    <message>
        <source>选择下载文件夹</source>
        <translation>选择下载文件夹</translation>
    </message>
    <message>
        <source>保存选择并开始使用 Quorvel</source>
        <translation>保存选择并开始使用 Quorvel</translation>
    </message>
    <message>
        <source>需要先授权下载文件夹</source>
        <translation>需要先授权下载文件夹</translation>
    </message>
</context>
<context>
    <name>quorvel::OnboardingWindow</name>
    <message>
        <source>欢迎使用 Quorvel</source>
        <translation>欢迎使用 Quorvel</translation>
    </message>
</context>
<context>
    <name>quorvel::OperationRecordCardDelegate</name>
    <message>
        <source>原位置</source>
        <translation>原位置</translation>
    </message>
    <message>
        <source>目标位置</source>
        <translation>目标位置</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelApp</name>
    <message>
        <source>打开面板</source>
        <translation>打开面板</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelController</name>
    <message>
        <source>本地记录存储不可用：</source>
        <translation>本地记录存储不可用：</translation>
    </message>
    <message>
        <source>无法迁移或读取整理记录，自动整理已暂停：</source>
        <translation>无法迁移或读取整理记录，自动整理已暂停：</translation>
    </message>
    <message>
        <source>登录启动需要在“系统设置”中批准。</source>
        <translation>登录启动需要在“系统设置”中批准。</translation>
    </message>
    <message>
        <source>自动整理已暂停。</source>
        <translation>自动整理已暂停。</translation>
    </message>
    <message>
        <source>自动整理已开启。</source>
        <translation>自动整理已开启。</translation>
    </message>
    <message>
        <source>正在打开本地记录…</source>
        <translation>正在打开本地记录…</translation>
    </message>
    <message>
        <source>Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。</source>
        <translation>Quorvel 检测到需要处理的存储或目录安全问题，请解决后重新启动。</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>请先授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>已撤销保存的“下载”文件夹授权：</source>
        <translation>已撤销保存的“下载”文件夹授权：</translation>
    </message>
    <message>
        <source>“下载”文件夹授权已失效，请重新授权：</source>
        <translation>“下载”文件夹授权已失效，请重新授权：</translation>
    </message>
    <message>
        <source>未授权文件夹，Quorvel 不会整理任何文件。</source>
        <translation>未授权文件夹，Quorvel 不会整理任何文件。</translation>
    </message>
    <message>
        <source>请选择当前用户的“下载”文件夹。</source>
        <translation>请选择当前用户的“下载”文件夹。</translation>
    </message>
    <message>
        <source>无法保存文件夹授权：</source>
        <translation>无法保存文件夹授权：</translation>
    </message>
    <message>
        <source>已授权“下载”文件夹。</source>
        <translation>已授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>已开启延迟整理：当天下载留在原处，次日整理昨日及更早的文件。</source>
        <translation>已开启延迟整理：当天下载留在原处，次日整理昨日及更早的文件。</translation>
    </message>
    <message>
        <source>已关闭延迟整理，恢复自动整理新下载的文件。</source>
        <translation>已关闭延迟整理，恢复自动整理新下载的文件。</translation>
    </message>
    <message>
        <source>已开启解压文件夹整理：核对 ZIP、RAR 或 7z 内容并等待稳定后，整体归档。</source>
        <translation>已开启解压文件夹整理：核对 ZIP、RAR 或 7z 内容并等待稳定后，整体归档。</translation>
    </message>
    <message>
        <source>已关闭解压文件夹整理。</source>
        <translation>已关闭解压文件夹整理。</translation>
    </message>
    <message>
        <source>已关闭整理完成通知。</source>
        <translation>已关闭整理完成通知。</translation>
    </message>
    <message>
        <source>通知设置失败：</source>
        <translation>通知设置失败：</translation>
    </message>
    <message>
        <source>已开启整理完成通知。</source>
        <translation>已开启整理完成通知。</translation>
    </message>
    <message>
        <source>通知权限未获批准。</source>
        <translation>通知权限未获批准。</translation>
    </message>
    <message>
        <source>登录启动设置失败：</source>
        <translation>登录启动设置失败：</translation>
    </message>
    <message>
        <source>已关闭登录时自动启动。</source>
        <translation>已关闭登录时自动启动。</translation>
    </message>
    <message>
        <source>请在“系统设置 › 通用 › 登录项”中批准 Quorvel。</source>
        <translation>请在“系统设置 › 通用 › 登录项”中批准 Quorvel。</translation>
    </message>
    <message>
        <source>已开启登录时自动启动。</source>
        <translation>已开启登录时自动启动。</translation>
    </message>
    <message>
        <source>当前构建无法配置登录启动；请使用已签名并安装的应用重试。</source>
        <translation>当前构建无法配置登录启动；请使用已签名并安装的应用重试。</translation>
    </message>
    <message>
        <source>本地记录存储不可用，暂时无法完成设置。</source>
        <translation>本地记录存储不可用，暂时无法完成设置。</translation>
    </message>
    <message>
        <source>无法显示深度整理确认窗口，请重新启动 Quorvel。</source>
        <translation>无法显示深度整理确认窗口，请重新启动 Quorvel。</translation>
    </message>
    <message>
        <source>正在升级本地记录…</source>
        <translation>正在升级本地记录…</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelShellController</name>
    <message>
        <source>已授权“下载”文件夹。</source>
        <translation>已授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a record ID.</source>
        <translation>&apos;%1&apos; 不是记录 ID。</translation>
    </message>
</context>
<context>
    <name>quorvel::QuorvelUpdater</name>
    <message>
        <source>正在检查更新…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Quorvel 已是最新版本。</source>
        <translation>Quorvel 已是最新版本。</translation>
    </message>
    <message>
        <source>检查更新失败：%1。</source>
        <translation>检查更新失败：%1。</translation>
    </message>
    <message>
        <source>更新地址无效，只支持 https:// 地址（http:// 仅限本机）：</source>
        <translation>更新地址无效，只支持 https:// 地址（http:// 仅限本机）：</translation>
    </message>
    <message>
        <source>无法打开下载页面：</source>
        <translation>无法打开下载页面：</translation>
    </message>
</context>
<context>
    <name>quorvel::RecentActivityView</name>
    <message>
        <source>下载文件查询结果列表</source>
        <translation>下载文件查询结果列表</translation>
    </message>
    <message>
        <source>整理记录查询结果列表</source>
        <translation>整理记录查询结果列表</translation>
    </message>
    <message>
        <source>关闭文件查询</source>
        <translation>关闭文件查询</translation>
    </message>
    <message>
        <source>文件查询</source>
        <translation>文件查询</translation>
    </message>
    <message>
        <source>正在扫描下载文件夹</source>
        <translation>正在扫描下载文件夹</translation>
    </message>
    <message>
        <source>查询范围</source>
        <translation>查询范围</translation>
    </message>
    <message>
        <source>正在加载</source>
        <translation>正在加载</translation>
    </message>
    <message numerus="yes">
        <source>%n 条</source>
        <translation>
            <numerusform>%n 条</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>当前查询共 %n 条</source>
        <translation>
            <numerusform>当前查询共 %n 条</numerusform>
        </translation>
    </message>
    <message>
        <source>搜索下载目录中的文件名或路径</source>
        <translation>搜索下载目录中的文件名或路径</translation>
    </message>
    <message>
        <source>搜索整理记录中的文件名、路径或失败原因</source>
        <translation>搜索整理记录中的文件名、路径或失败原因</translation>
    </message>
    <message>
        <source>无法读取下载文件索引</source>
        <translation>无法读取下载文件索引</translation>
    </message>
    <message>
        <source>没有匹配文件</source>
        <translation>没有匹配文件</translation>
    </message>
    <message>
        <source>没有符合当前搜索和筛选条件的文件。</source>
        <translation>没有符合当前搜索和筛选条件的文件。</translation>
    </message>
    <message>
        <source>没有可查询的文件</source>
        <translation>没有可查询的文件</translation>
    </message>
    <message>
        <source>授权后，Quorvel 会在后台建立下载目录的只读文件索引。</source>
        <translation>授权后，Quorvel 会在后台建立下载目录的只读文件索引。</translation>
    </message>
    <message>
        <source>无法读取整理记录</source>
        <translation>无法读取整理记录</translation>
    </message>
    <message>
        <source>还没有整理记录</source>
        <translation>还没有整理记录</translation>
    </message>
    <message>
        <source>没有符合当前搜索和筛选条件的记录。</source>
        <translation>没有符合当前搜索和筛选条件的记录。</translation>
    </message>
    <message>
        <source>文件整理成功或失败后，记录会永久保存在这台 Mac 上。</source>
        <translation>文件整理成功或失败后，记录会永久保存在这台 Mac 上。</translation>
    </message>
</context>
<context>
    <name>quorvel::SettingsView</name>
    <message>
        <source>通用</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>扩展功能</source>
        <translation>扩展功能</translation>
    </message>
    <message>
        <source>关闭设置</source>
        <translation>关闭设置</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>整理工具</source>
        <translation>整理工具</translation>
    </message>
    <message>
        <source>立即整理现有文件</source>
        <translation>立即整理现有文件</translation>
    </message>
    <message>
        <source>整理顶层文件及已识别的解压文件夹，保留文件夹内部结构</source>
        <translation>整理顶层文件及已识别的解压文件夹，保留文件夹内部结构</translation>
    </message>
    <message>
        <source>深度整理子文件夹…</source>
        <translation>深度整理子文件夹…</translation>
    </message>
    <message>
        <source>处理顶层和下一层文件夹，执行前会再次确认</source>
        <translation>处理顶层和下一层文件夹，执行前会再次确认</translation>
    </message>
    <message>
        <source>打开“下载”文件夹</source>
        <translation>打开“下载”文件夹</translation>
    </message>
    <message>
        <source>在访达中打开当前授权的下载文件夹</source>
        <translation>在访达中打开当前授权的下载文件夹</translation>
    </message>
    <message>
        <source>自动化</source>
        <translation>自动化</translation>
    </message>
    <message>
        <source>整理解压文件夹</source>
        <translation>整理解压文件夹</translation>
    </message>
    <message>
        <source>核对 ZIP、RAR 或 7z 的目录清单，等待文件夹稳定后整体归档</source>
        <translation>核对 ZIP、RAR 或 7z 的目录清单，等待文件夹稳定后整体归档</translation>
    </message>
    <message>
        <source>核对仍在“下载”目录内的 ZIP、RAR 或 7z，匹配后整体归档，并遵循延迟设置。无法匹配、加密、分卷、含链接或超过检查上限的目录会保留。</source>
        <translation>核对仍在“下载”目录内的 ZIP、RAR 或 7z，匹配后整体归档，并遵循延迟设置。无法匹配、加密、分卷、含链接或超过检查上限的目录会保留。</translation>
    </message>
    <message>
        <source>延迟整理</source>
        <translation>延迟整理</translation>
    </message>
    <message>
        <source>开启后保留当天下载，次日自动整理昨日及更早的文件；立即整理不受影响</source>
        <translation>开启后保留当天下载，次日自动整理昨日及更早的文件；立即整理不受影响</translation>
    </message>
    <message>
        <source>当天下载留在原处，次日整理昨日及更早的文件。若 Quorvel 未运行，会在下次启动时补整理；仍可手动立即整理。</source>
        <translation>当天下载留在原处，次日整理昨日及更早的文件。若 Quorvel 未运行，会在下次启动时补整理；仍可手动立即整理。</translation>
    </message>
    <message>
        <source>登录时自动启动</source>
        <translation>登录时自动启动</translation>
    </message>
    <message>
        <source>控制登录 macOS 后是否自动运行 Quorvel</source>
        <translation>控制登录 macOS 后是否自动运行 Quorvel</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>每天在线检查一次新版本；不会上传文件或文件名</source>
        <translation>每天在线检查一次新版本；不会上传文件或文件名</translation>
    </message>
    <message>
        <source>整理完成通知</source>
        <translation>整理完成通知</translation>
    </message>
    <message>
        <source>控制每批文件整理完成后的系统通知</source>
        <translation>控制每批文件整理完成后的系统通知</translation>
    </message>
    <message>
        <source>下载文件夹</source>
        <translation>下载文件夹</translation>
    </message>
    <message>
        <source>选择并授权当前用户的下载文件夹</source>
        <translation>选择并授权当前用户的下载文件夹</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>重新打开欢迎页面</source>
        <translation>重新打开欢迎页面</translation>
    </message>
    <message>
        <source>再次查看首次运行时的介绍与设置页面</source>
        <translation>再次查看首次运行时的介绍与设置页面</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>版本 %1（构建 %2）</source>
        <translation>版本 %1（构建 %2）</translation>
    </message>
    <message>
        <source>在线检查是否有可用的 Quorvel 新版本</source>
        <translation>在线检查是否有可用的 Quorvel 新版本</translation>
    </message>
    <message>
        <source>产品介绍</source>
        <translation>产品介绍</translation>
    </message>
    <message>
        <source>%1 是一款 macOS 本地暂存工具。文件、图片、文字、链接和录音都可先放入面板，需要时再拖出到其他应用。</source>
        <translation>%1 是一款 macOS 本地暂存工具。文件、图片、文字、链接和录音都可先放入面板，需要时再拖出到其他应用。</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>连接状态</translation>
    </message>
    <message>
        <source>重新检测</source>
        <translation>重新检测</translation>
    </message>
    <message>
        <source>重新检查是否安装了兼容版本的%1</source>
        <translation>重新检查是否安装了兼容版本的%1</translation>
    </message>
    <message>
        <source>连接Stowly后获得的额外能力</source>
        <translation>连接Stowly后获得的额外能力</translation>
    </message>
    <message>
        <source>今日下载</source>
        <translation>今日下载</translation>
    </message>
    <message>
        <source>无需打开访达，可直接把当天文件暂存到%1。</source>
        <translation>无需打开访达，可直接把当天文件暂存到%1。</translation>
    </message>
    <message>
        <source>下载文件</source>
        <translation>下载文件</translation>
    </message>
    <message>
        <source>可从文件查询结果中暂存仍在下载目录内的文件。</source>
        <translation>可从文件查询结果中暂存仍在下载目录内的文件。</translation>
    </message>
    <message>
        <source>整理记录</source>
        <translation>整理记录</translation>
    </message>
    <message>
        <source>可将仍存在的原文件或整理后文件暂存，便于继续使用。</source>
        <translation>可将仍存在的原文件或整理后文件暂存，便于继续使用。</translation>
    </message>
    <message>
        <source>权限与数据</source>
        <translation>权限与数据</translation>
    </message>
    <message>
        <source>无需安装 Finder 扩展。Quorvel 只发送经过路径和文件身份验证的本机文件；复制、去重和保存由%1完成。</source>
        <translation>无需安装 Finder 扩展。Quorvel 只发送经过路径和文件身份验证的本机文件；复制、去重和保存由%1完成。</translation>
    </message>
    <message>
        <source>了解与下载</source>
        <translation>了解与下载</translation>
    </message>
    <message>
        <source>访问产品主页</source>
        <translation>访问产品主页</translation>
    </message>
    <message>
        <source>尚未授权</source>
        <translation>尚未授权</translation>
    </message>
    <message>
        <source>重新授权…</source>
        <translation>重新授权…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message>
        <source>v%1 可更新</source>
        <translation>v%1 可更新</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>安装更新…</source>
        <translation>安装更新…</translation>
    </message>
</context>
<context>
    <name>quorvel::SetupCard</name>
    <message>
        <source>第 %1 步：%2</source>
        <translation>第 %1 步：%2</translation>
    </message>
</context>
<context>
    <name>quorvel::StatusMessageRow</name>
    <message>
        <source>状态：%1</source>
        <translation>状态：%1</translation>
    </message>
</context>
<context>
    <name>quorvel::StowlyIntegrationStatusRow</name>
    <message>
        <source>已连接Stowly</source>
        <translation>已连接Stowly</translation>
    </message>
    <message>
        <source>未检测到Stowly</source>
        <translation>未检测到Stowly</translation>
    </message>
    <message>
        <source>Stowly需要更新</source>
        <translation>Stowly需要更新</translation>
    </message>
    <message>
        <source>连接正常，可从今日下载、下载文件和整理记录直接暂存文件。</source>
        <translation>连接正常，可从今日下载、下载文件和整理记录直接暂存文件。</translation>
    </message>
    <message>
        <source>安装兼容版本后，可从 Quorvel 的文件条目直接暂存内容。</source>
        <translation>安装兼容版本后，可从 Quorvel 的文件条目直接暂存内容。</translation>
    </message>
    <message>
        <source>当前版本无法接收 Quorvel 发送的文件，请先更新。</source>
        <translation>当前版本无法接收 Quorvel 发送的文件，请先更新。</translation>
    </message>
</context>
<context>
    <name>quorvel::SymbolButton</name>
    <message>
        <source>返回</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>返回主面板</source>
        <translation>返回主面板</translation>
    </message>
</context>
<context>
    <name>quorvel::TodayDownloads</name>
    <message>
        <source>今日归档路径无效。</source>
        <translation>今日归档路径无效。</translation>
    </message>
    <message>
        <source>今日归档路径是符号链接，Quorvel 不会访问该路径。</source>
        <translation>今日归档路径是符号链接，Quorvel 不会访问该路径。</translation>
    </message>
    <message>
        <source>今日列表监听不可用：</source>
        <translation>今日列表监听不可用：</translation>
    </message>
    <message>
        <source>请先授权“下载”文件夹。</source>
        <translation>请先授权“下载”文件夹。</translation>
    </message>
    <message>
        <source>本地记录存储不可用，无法安全创建今日文件夹。</source>
        <translation>本地记录存储不可用，无法安全创建今日文件夹。</translation>
    </message>
    <message>
        <source>无法创建今日文件夹：</source>
        <translation>无法创建今日文件夹：</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>已创建今日文件夹。</source>
        <translation>已创建今日文件夹。</translation>
    </message>
    <message>
        <source>无法在文件管理器中打开今日文件夹。</source>
        <translation>无法在文件管理器中打开今日文件夹。</translation>
    </message>
    <message>
        <source>无法修复今日文件夹标记：</source>
        <translation>无法修复今日文件夹标记：</translation>
    </message>
    <message>
        <source>无法打开今日文件夹：</source>
        <translation>无法打开今日文件夹：</translation>
    </message>
    <message>
        <source>无法保存受管理目录信息，自动整理已暂停：</source>
        <translation>无法保存受管理目录信息，自动整理已暂停：</translation>
    </message>
    <message>
        <source>无法更新受管理目录记录；自动整理已暂停：</source>
        <translation>无法更新受管理目录记录；自动整理已暂停：</translation>
    </message>
    <message>
        <source>该今日下载文件已移动、删除或被替换。</source>
        <translation>该今日下载文件已移动、删除或被替换。</translation>
    </message>
    <message>
        <source>该今日下载文件已移动、删除或被替换，无法添加到%1。</source>
        <translation>该今日下载文件已移动、删除或被替换，无法添加到%1。</translation>
    </message>
    <message>
        <source>未检测到兼容的%1，请先安装或更新%1。</source>
        <translation>未检测到兼容的%1，请先安装或更新%1。</translation>
    </message>
    <message>
        <source>文件已不存在或当前路径不可用，无法添加到%1。</source>
        <translation>文件已不存在或当前路径不可用，无法添加到%1。</translation>
    </message>
    <message>
        <source>正在将“%1”添加到%2…</source>
        <translation>正在将“%1”添加到%2…</translation>
    </message>
    <message>
        <source>已将“%1”发送到%2。</source>
        <translation>已将“%1”发送到%2。</translation>
    </message>
    <message>
        <source>无法添加到%1：</source>
        <translation>无法添加到%1：</translation>
    </message>
</context>
<context>
    <name>quorvel::TodayFileRow</name>
    <message>
        <source>%1，完成于 %2</source>
        <translation>%1，完成于 %2</translation>
    </message>
    <message>
        <source>在访达中显示</source>
        <translation>在访达中显示</translation>
    </message>
    <message>
        <source>添加到Stowly</source>
        <translation>添加到Stowly</translation>
    </message>
</context>
<context>
    <name>quorvel::UpdateAvailableRow</name>
    <message>
        <source>安装更新…</source>
        <translation>安装更新…</translation>
    </message>
    <message>
        <source>跳过此版本</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <source>打开新版本的下载页面</source>
        <translation>打开新版本的下载页面</translation>
    </message>
    <message>
        <source>不再提示这个版本，直到再次手动检查更新</source>
        <translation>不再提示这个版本，直到再次手动检查更新</translation>
    </message>
    <message>
        <source>v%1 可更新</source>
        <translation>v%1 可更新</translation>
    </message>
    <message>
        <source>在下载页面获取新版本</source>
        <translation>在下载页面获取新版本</translation>
    </message>
</context>
</TS>
