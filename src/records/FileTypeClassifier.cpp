#include "records/FileTypeClassifier.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <QStringList>

namespace quorvel {

namespace {

using ExtensionSet = QSet<QString>;

QSet<QString> setOf(std::initializer_list<const char16_t*> members)
{
    QSet<QString> set;
    for (const char16_t* member : members)
        set.insert(QString::fromUtf16(member));
    return set;
}

// The fixed sets win over the MIME database and are tested in this order.
struct FixedSets
{
    ExtensionSet diskImage = setOf({u"dmg", u"iso", u"img"});
    ExtensionSet application = setOf({u"app", u"pkg", u"mpkg"});
    ExtensionSet archive =
        setOf({u"7z", u"bz2", u"gz", u"rar", u"tar", u"tbz", u"tbz2", u"tgz", u"txz", u"xz", u"zip"});
    ExtensionSet code =
        setOf({u"c", u"cc", u"cpp", u"css", u"go", u"h",  u"hpp", u"html", u"java",  u"js", u"jsx", u"kt", u"kts",
               u"m", u"mm", u"php", u"py",  u"rb", u"rs", u"sh",  u"sql",  u"swift", u"ts", u"tsx", u"vue"});
    ExtensionSet data = setOf({u"csv", u"geojson", u"json", u"jsonl", u"ndjson", u"parquet", u"plist", u"sqlite",
                               u"sqlite3", u"tsv", u"xml", u"yaml", u"yml"});
};

const FixedSets& fixedSets()
{
    static const FixedSets sets; // built once, on first use
    return sets;
}

// ---- MIME families standing in for the type-conformance steps ----------------------------------
//
// Each step is tested against the type found for the extension and against all of its ancestors
// (shared-mime-info "sub-class-of"), except where noted. The steps and their families:
//
//  1 image         image/*
//  2 audio         audio/*
//  3/4 movie/video video/*
//  5 archive       the type itself (not its ancestors, because office documents, e-books and
//                  Java archives are sub-classes of application/zip) in: zip, x-tar, gzip,
//                  x-bzip*, x-xz, x-lzma, x-lzip, x-lz4, zstd, x-7z-compressed, vnd.rar/x-rar,
//                  x-compressed-tar and the other x-*-compressed-tar, x-cpio, x-archive,
//                  x-lha, x-lzh-compressed, x-arj, x-ace, x-stuffit, x-compress, x-cd-image
//  6 font          font/*, application/x-font-*, application/vnd.ms-fontobject
//  7 source code   text/x-*src and text/x-*hdr (C and C++ sources and headers), and scripts and
//                  sources of other languages (x-shellscript, x-perl, x-python, x-ruby, x-php,
//                  javascript, x-java, x-go, x-rust, x-kotlin, x-scala, x-lua, x-csharp, …)
//  8 database      vnd.sqlite3, x-sqlite2/3, x-msaccess, vnd.ms-access, x-dbf,
//                  vnd.oasis.opendocument.database
//  9 spreadsheet   any type whose name contains "spreadsheet", vnd.ms-excel*, x-gnumeric,
//                  vnd.apple.numbers, vnd.lotus-1-2-3, x-kspread
// 10 pdf           application/pdf
// 11 presentation  any type whose name contains "presentation", vnd.ms-powerpoint*,
//                  vnd.apple.keynote, x-kpresenter
// 12 text          text/*
// 13 content       documents that are not text: word-processing formats (msword,
//                  vnd.openxmlformats-officedocument.*, vnd.oasis.opendocument.*), rtf, e-books
//                  (epub+zip, x-mobipocket-ebook, vnd.amazon.ebook, x-fictionbook+xml), PostScript,
//                  XPS/OXPS, DjVu (image/vnd.djvu is caught at step 1), model/*
//  — anything else (executables, libraries, generic binaries) is "other".

const QStringList& archiveTypes()
{
    static const QStringList types = {
        QStringLiteral("application/zip"),
        QStringLiteral("application/x-tar"),
        QStringLiteral("application/gzip"),
        QStringLiteral("application/x-gzip"),
        QStringLiteral("application/x-bzip"),
        QStringLiteral("application/x-bzip2"),
        QStringLiteral("application/x-bzip3"),
        QStringLiteral("application/x-xz"),
        QStringLiteral("application/x-lzma"),
        QStringLiteral("application/x-lzip"),
        QStringLiteral("application/x-lz4"),
        QStringLiteral("application/zstd"),
        QStringLiteral("application/x-zstd"),
        QStringLiteral("application/x-7z-compressed"),
        QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-rar"),
        QStringLiteral("application/x-rar-compressed"),
        QStringLiteral("application/x-cpio"),
        QStringLiteral("application/x-archive"),
        QStringLiteral("application/x-lha"),
        QStringLiteral("application/x-lzh-compressed"),
        QStringLiteral("application/x-arj"),
        QStringLiteral("application/x-ace"),
        QStringLiteral("application/x-stuffit"),
        QStringLiteral("application/x-compress"),
        QStringLiteral("application/x-cd-image"),
    };
    return types;
}

const QStringList& sourceCodeTypes()
{
    static const QStringList types = {
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("text/x-shellscript"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("text/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("text/x-php"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
        QStringLiteral("text/x-java"),
        QStringLiteral("text/x-go"),
        QStringLiteral("text/rust"),
        QStringLiteral("text/x-rust"),
        QStringLiteral("text/x-kotlin"),
        QStringLiteral("text/x-scala"),
        QStringLiteral("text/x-lua"),
        QStringLiteral("text/x-csharp"),
        QStringLiteral("text/x-objcsrc"),
        QStringLiteral("text/x-swift"),
        QStringLiteral("text/x-pascal"),
        QStringLiteral("text/x-fortran"),
        QStringLiteral("text/x-haskell"),
        QStringLiteral("text/x-erlang"),
        QStringLiteral("text/x-tcl"),
        QStringLiteral("text/x-matlab"),
        QStringLiteral("text/x-vala"),
        QStringLiteral("text/x-dsrc"),
        QStringLiteral("text/x-ocaml"),
        QStringLiteral("text/x-common-lisp"),
        QStringLiteral("text/x-scheme"),
        QStringLiteral("text/x-makefile"),
        QStringLiteral("text/x-cmake"),
        QStringLiteral("application/x-awk"),
        QStringLiteral("text/x-sql"),
        QStringLiteral("application/sql"),
    };
    return types;
}

const QStringList& databaseTypes()
{
    static const QStringList types = {
        QStringLiteral("application/vnd.sqlite3"),
        QStringLiteral("application/x-sqlite3"),
        QStringLiteral("application/x-sqlite2"),
        QStringLiteral("application/x-msaccess"),
        QStringLiteral("application/vnd.ms-access"),
        QStringLiteral("application/x-dbf"),
        QStringLiteral("application/vnd.oasis.opendocument.database"),
    };
    return types;
}

const QStringList& contentTypes()
{
    static const QStringList types = {
        QStringLiteral("application/msword"),
        QStringLiteral("application/rtf"),
        QStringLiteral("application/epub+zip"),
        QStringLiteral("application/x-mobipocket-ebook"),
        QStringLiteral("application/vnd.amazon.ebook"),
        QStringLiteral("application/x-fictionbook+xml"),
        QStringLiteral("application/postscript"),
        QStringLiteral("application/vnd.ms-xpsdocument"),
        QStringLiteral("application/oxps"),
        QStringLiteral("application/x-abiword"),
        QStringLiteral("application/vnd.apple.pages"),
        QStringLiteral("application/x-t602"),
    };
    return types;
}

bool isSourceCode(const QString& name)
{
    if (name.startsWith(u"text/x-") && (name.endsWith(u"src") || name.endsWith(u"hdr")))
        return true;
    return sourceCodeTypes().contains(name);
}

bool isSpreadsheet(const QString& name)
{
    return name.contains(u"spreadsheet") || name.startsWith(u"application/vnd.ms-excel") ||
           name == u"application/x-gnumeric" || name == u"application/vnd.apple.numbers" ||
           name == u"application/vnd.lotus-1-2-3" || name == u"application/x-kspread";
}

bool isPresentation(const QString& name)
{
    return name.contains(u"presentation") || name.startsWith(u"application/vnd.ms-powerpoint") ||
           name == u"application/vnd.apple.keynote" || name == u"application/x-kpresenter";
}

bool isContent(const QString& name)
{
    return contentTypes().contains(name) || name.startsWith(u"application/vnd.openxmlformats-officedocument.") ||
           name.startsWith(u"application/vnd.oasis.opendocument.") || name.startsWith(u"model/");
}

bool isFont(const QString& name)
{
    return name.startsWith(u"font/") || name.startsWith(u"application/x-font-") ||
           name == u"application/vnd.ms-fontobject";
}

std::optional<HistoryFileCategory> categoryOfMimeType(const QMimeType& type)
{
    // Aliases count for the explicit archive list only: some are misleading as families
    // (application/pdf is also known as image/pdf).
    QStringList self = type.aliases();
    self.prepend(type.name());
    QStringList family = type.allAncestors();
    family.prepend(type.name());
    const auto any = [](const QStringList& names, auto&& predicate) {
        return std::any_of(names.cbegin(), names.cend(), predicate);
    };
    const auto prefixed = [](QStringView prefix) {
        return [prefix](const QString& n) { return n.startsWith(prefix); };
    };
    const auto equals = [](QStringView text) { return [text](const QString& n) { return n == text; }; };
    const auto inList = [](const QStringList& list) { return [&list](const QString& n) { return list.contains(n); }; };

    if (any(family, prefixed(u"image/")))
        return HistoryFileCategory::image;
    if (any(family, prefixed(u"audio/")))
        return HistoryFileCategory::audio;
    if (any(family, prefixed(u"video/")))
        return HistoryFileCategory::video;
    if (any(self, inList(archiveTypes())) ||
        any(self, [](const QString& n) { return n.startsWith(u"application/x-") && n.endsWith(u"-compressed-tar"); }))
        return HistoryFileCategory::archive;
    if (any(family, isFont))
        return HistoryFileCategory::font;
    if (any(family, isSourceCode))
        return HistoryFileCategory::code;
    if (any(family, inList(databaseTypes())))
        return HistoryFileCategory::data;
    if (any(family, isSpreadsheet))
        return HistoryFileCategory::data;
    if (any(family, equals(u"application/pdf")))
        return HistoryFileCategory::document;
    if (any(family, isPresentation))
        return HistoryFileCategory::document;
    if (any(family, prefixed(u"text/")))
        return HistoryFileCategory::document;
    if (any(family, isContent))
        return HistoryFileCategory::document;
    return std::nullopt;
}

} // namespace

QString FileTypeClassifier::extension(QStringView fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QStringView name = slash >= 0 ? fileName.mid(slash + 1) : fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QString();
    return name.mid(dot + 1).toString().toLower();
}

HistoryFileCategory FileTypeClassifier::category(QStringView fileName)
{
    const QString ext = extension(fileName);
    if (ext.isEmpty())
        return HistoryFileCategory::unknown;

    const FixedSets& sets = fixedSets();
    if (sets.diskImage.contains(ext))
        return HistoryFileCategory::diskImage;
    if (sets.application.contains(ext))
        return HistoryFileCategory::application;
    if (sets.archive.contains(ext))
        return HistoryFileCategory::archive;
    if (sets.code.contains(ext))
        return HistoryFileCategory::code;
    if (sets.data.contains(ext))
        return HistoryFileCategory::data;

    // Only the extension is consulted: a neutral stem keeps whole-name globs (README, Makefile)
    // from matching, and the file's content is never read.
    const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + ext);
    if (types.isEmpty())
        return HistoryFileCategory::other;
    // The first type is the one the database prefers for the extension.
    return categoryOfMimeType(types.first()).value_or(HistoryFileCategory::other);
}

} // namespace quorvel
