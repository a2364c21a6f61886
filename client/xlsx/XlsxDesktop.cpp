/*
 * Connects generated workbooks to the desktop: it looks for programs that can show or convert
 * them, opens and prints them, and works out where a new book goes and where a template is found.
 * NewWorkbookPath makes the folder and picks a free name but does not create the book; the path of
 * a written book then goes to OpenWorkbookForUser or PrintWorkbook. Printing falls back to opening
 * when its tools are absent. Two replaceable hooks, shared by the whole process, can stand in for
 * the program check and the opener.
 */
#include "XlsxDesktop.h"

#include "ActionGuard.h"
#include "DialogService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qrt::client {

namespace {

// An empty hook means the real behaviour. Both are plain globals without a lock, so they are to be
// set before other threads call in.
std::function<bool()> g_probe;
std::function<bool(const QString&)> g_opener;

// The first office program found on PATH, tried in this order, or an empty text. Printing passes
// it LibreOffice's conversion switches, so other spreadsheet programs do not belong in this list.
QString officeProgram()
{
    for (const char* name : {"soffice", "libreoffice", "localc"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

// Goes from cheap to costly: a search of PATH for known programs, and only then a run of xdg-mime,
// which names the program registered for .xlsx or prints nothing.
bool realProbe()
{
    if (!officeProgram().isEmpty())
        return true;
    for (const char* name : {"gnumeric", "onlyoffice-desktopeditors", "et", "wps"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    // The desktop's own association of the type.
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdg.isEmpty())
        return false;
    QProcess p;
    p.start(xdg,
        {QStringLiteral("query"), QStringLiteral("default"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    // Waits five seconds at most; a process that could not start ends here as well.
    if (!p.waitForFinished(5000))
        return false;
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

// The folder of generated books, private to the user: under the user's
// runtime folder (the cache folder without one), made with mode 0700; one
// found there must be the user's own real folder, and is closed to others.
QString workbookFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(base);
    const QString dir = base + QStringLiteral("/Vexlor_QRT");
    const QByteArray native = QFile::encodeName(dir);
    const auto refuse = [&dir](const QString& why) {
        throw UserError(QStringLiteral("Папка для книг %1 недоступна: %2").arg(QDir::toNativeSeparators(dir), why));
    };
    // An entry that already exists is no error yet; what it is gets checked next.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(QString::fromLocal8Bit(strerror(errno)));
    struct stat st { };
    // lstat looks at the entry itself, so a symbolic link to a folder fails the S_ISDIR test below
    // instead of being followed.
    if (::lstat(native.constData(), &st) != 0)
        refuse(QString::fromLocal8Bit(strerror(errno)));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        refuse(QStringLiteral("это не ваша папка"));
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        refuse(QString::fromLocal8Bit(strerror(errno)));
    return dir;
}

} // namespace

bool SpreadsheetAppAvailable()
{
    return g_probe ? g_probe() : realProbe();
}

void SetSpreadsheetProbe(std::function<bool()> probe)
{
    g_probe = std::move(probe);
}

void OpenWorkbookForUser(const QString& path)
{
    const bool opened = g_opener ? g_opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        DialogService::information(QString(),
            QStringLiteral("Книга записана в файл:\n%1\n\nОткрыть её не удалось: на компьютере не найдена программа "
                           "для книг Excel. Откройте файл вручную.")
                .arg(QDir::toNativeSeparators(path)));
}

void SetWorkbookOpener(std::function<bool(const QString&)> opener)
{
    g_opener = std::move(opener);
}

void PrintWorkbook(const QString& path)
{
    const QString office = officeProgram();
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (office.isEmpty() || lp.isEmpty()) {
        DialogService::information(QString(),
            QStringLiteral("Печать без просмотра недоступна: не установлены LibreOffice и служба печати (lp). "
                           "Книга открыта, напечатайте её из открывшейся программы."));
        OpenWorkbookForUser(path);
        return;
    }
    const QFileInfo info(path);
    QProcess convert;
    convert.start(office,
        {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), info.absolutePath(), info.absoluteFilePath()});
    // The converter names the PDF after the book and drops only the last suffix: "a.b.xlsx" gives
    // "a.b.pdf".
    const QString pdf = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
    // Allows two minutes. The file is checked as well as the exit code, so lp is not started
    // without a PDF.
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0 || !QFileInfo::exists(pdf))
        throw UserError(QStringLiteral("Не удалось подготовить книгу к печати"));
    // lp hands the spooler its own copy: the PDF goes once it has.
    const auto removePdf = qScopeGuard([&pdf] { QFile::remove(pdf); });
    QProcess print;
    print.start(lp, {pdf});
    if (!print.waitForFinished(60000) || print.exitCode() != 0)
        throw UserError(QStringLiteral("Не удалось отправить книгу на печать: %1")
                            .arg(QString::fromLocal8Bit(print.readAllStandardError()).trimmed()));
}

QString NewWorkbookPath(const QString& baseName)
{
    const QString dir = workbookFolder();
    QString base = baseName.isEmpty() ? QStringLiteral("Книга") : baseName;
    // Separators would make the name lead into another folder; "5/7" becomes "5_7".
    for (QChar& ch : base)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            ch = QLatin1Char('_');
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    QString path = dir + QLatin1Char('/') + base + QLatin1Char('_') + stamp + QStringLiteral(".xlsx");
    // Two books of one name in the same millisecond get "_2", "_3" and so on. Nothing reserves the
    // name: it is free only at the time of the check.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + QLatin1Char('/') + base + QLatin1Char('_') + stamp + QLatin1Char('_') + QString::number(n)
            + QStringLiteral(".xlsx");
    return path;
}

QString TemplatePath(const QString& fileName)
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("QRT_DOCS_TEMPL");
    if (!env.isEmpty())
        dirs << env;
    const QString app = QCoreApplication::applicationDirPath();
    dirs << app + QStringLiteral("/docs_templ") << app + QStringLiteral("/../docs_templ")
         << app + QStringLiteral("/../../docs_templ");
    // The first folder that holds the file wins, so QRT_DOCS_TEMPL can replace single templates
    // while the others still come from the program's own folders.
    for (const QString& d : dirs) {
        const QString p = QDir(d).filePath(fileName);
        if (QFileInfo::exists(p))
            return QFileInfo(p).absoluteFilePath();
    }
    throw UserError(QStringLiteral("Не найден шаблон \"%1\" в папке docs_templ").arg(fileName));
}

} // namespace qrt::client
