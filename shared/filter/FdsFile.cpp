/*
 * Turns filter conditions into the bytes of a saved-filter file and back, and carries them between
 * FdsContent and a task. Saving runs from WriteFds through IniWriter and the encoder to the disk;
 * loading runs through the decoder and IniReader to readConds. Sections and keys are numbered from
 * 0 without gaps, and reading stops at the first number not found, so writer and reader must keep
 * the same names and numbering. Trouble with the encoding or with opening a file is thrown as
 * FilterError.
 */
#include "FdsFile.h"

#include "QrtValue.h"
#include "UnivFilter.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qrt::filter {

namespace {

const char* const kCodePage = "windows-1251";

// Group 0 gives "FLT0"; the general conditions use group -1 and so "FLT-1".
QString sectionName(int group)
{
    return QStringLiteral("FLT%1").arg(group);
}

QByteArray encode1251(const QString& text)
{
    // A converter looked up by name can be unavailable in a given Qt build, hence the isValid()
    // check before use.
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        throw FilterError(QStringLiteral("Кодировка Windows-1251 недоступна в системе"));
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    for (QChar ch : text) {
        QStringEncoder one(kCodePage, QStringConverter::Flag::Stateless);
        (void)one.encode(QString(ch));
        if (one.hasError())
            throw FilterError(
                QStringLiteral("Символ «%1» нельзя сохранить в файле фильтра (кодировка Windows-1251)").arg(ch));
    }
    throw FilterError(QStringLiteral("Текст нельзя сохранить в файле фильтра (кодировка Windows-1251)"));
}

QString decode1251(const QByteArray& bytes)
{
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw FilterError(QStringLiteral("Кодировка Windows-1251 недоступна в системе"));
    // Assigning to a QString carries out the conversion, so hasError() has an answer only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FilterError(QStringLiteral("Файл фильтра не в кодировке Windows-1251"));
    return text;
}

// ---- INI text ----------------------------------------------------------------

class IniWriter {
public:
    void section(const QString& name) { m_text += QLatin1Char('[') + name + QStringLiteral("]\r\n"); }
    void value(const QString& key, const QString& value)
    {
        // A line break would end the value early, and the reader would take the remainder for a
        // line of its own. Other characters need no escape: the reader cuts at the first "=", so a
        // value may contain more of them.
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
            throw FilterError(QStringLiteral("Значение «%1» с переводом строки нельзя сохранить в файле фильтра")
                                  .arg(QString(value).simplified()));
        m_text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Sections and keys as a profile reader finds them: names without letter
// case, the first of a repeated key, the value as written after "=".
class IniReader {
public:
    explicit IniReader(const QString& text)
    {
        // Stays null until the first section header, so keys before it are ignored. It points into
        // m_sections, where adding a section may move the others; that is harmless because the
        // pointer is replaced at the same moment.
        Section* current = nullptr;
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Splitting at LF leaves the CR of a CR LF pair; files with bare LF read the same.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
                // A section that appears twice is one entry here, its keys merged.
                current = &sectionFor(trimmed.mid(1, trimmed.size() - 2).trimmed());
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (!current || eq < 0 || trimmed.startsWith(QLatin1Char(';')))
                continue;
            // The line "Par10 = a=b" gives the key "par10" and the value " a=b": spaces around the
            // key go, those of the value stay.
            const QString key = line.left(eq).trimmed().toLower();
            if (!current->contains(key))
                current->insert(key, line.mid(eq + 1));
        }
    }
    bool hasSection(const QString& name) const { return m_sections.contains(name.toLower()); }
    // An absent key gives nullopt, a key with nothing after "=" an empty text. readConds relies on
    // the difference to find its end.
    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const auto s = m_sections.constFind(section.toLower());
        if (s == m_sections.constEnd())
            return std::nullopt;
        const auto v = s->constFind(key.toLower());
        if (v == s->constEnd())
            return std::nullopt;
        return *v;
    }

private:
    using Section = QHash<QString, QString>;
    Section& sectionFor(const QString& name) { return m_sections[name.toLower()]; }
    QHash<QString, Section> m_sections;
};

void writeConds(IniWriter& ini, const QString& name, const QList<FdsCond>& conds)
{
    ini.section(name);
    for (qsizetype i = 0; i < conds.size(); ++i) {
        const FdsCond& c = conds[i];
        // The index is appended to the key name, so the first condition's Par1 is stored as
        // "Par10" and the second's as "Par11".
        const QString n = QString::number(i);
        ini.value(QStringLiteral("id_Obj") + n, c.idObj);
        ini.value(QStringLiteral("id_Prop") + n, c.idProp);
        ini.value(QStringLiteral("id_Rel") + n, c.idRel);
        ini.value(QStringLiteral("CondCode") + n, QString::number(c.code));
        ini.value(QStringLiteral("Par1") + n, c.par1);
        ini.value(QStringLiteral("Par2") + n, c.par2);
    }
}

QList<FdsCond> readConds(const IniReader& ini, const QString& name)
{
    QList<FdsCond> conds;
    for (int i = 0;; ++i) {
        const QString n = QString::number(i);
        // id_Obj marks that a condition exists: an empty one still counts, a missing one ends the
        // list. The other keys may be missing and then read as empty, or as 0 for the code.
        const auto idObj = ini.value(name, QStringLiteral("id_Obj") + n);
        if (!idObj)
            break;
        FdsCond c;
        c.idObj = *idObj;
        c.idProp = ini.value(name, QStringLiteral("id_Prop") + n).value_or(QString());
        c.idRel = ini.value(name, QStringLiteral("id_Rel") + n).value_or(QString());
        c.code = ini.value(name, QStringLiteral("CondCode") + n).value_or(QString()).trimmed().toInt();
        c.par1 = ini.value(name, QStringLiteral("Par1") + n).value_or(QString());
        c.par2 = ini.value(name, QStringLiteral("Par2") + n).value_or(QString());
        conds.append(std::move(c));
    }
    return conds;
}

// An empty text or one that is not a whole number becomes the null value; "12" becomes the number
// 12.
QVariant idOrNull(const QString& text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? QVariant(id) : nullValue();
}

} // namespace

QByteArray WriteFds(const FdsContent& content)
{
    IniWriter ini;
    ini.section(QStringLiteral("general"));
    ini.value(QStringLiteral("BSN"), QString::number(content.business));
    if (!content.general.isEmpty())
        writeConds(ini, sectionName(-1), content.general);
    int number = 0;
    // The number advances only for groups that are written. Three groups with the middle one empty
    // become FLT0 and FLT1, and read back as two groups.
    for (const QList<FdsCond>& g : content.groups)
        if (!g.isEmpty())
            writeConds(ini, sectionName(number++), g);
    return encode1251(ini.text());
}

FdsContent ReadFds(const QByteArray& bytes)
{
    const IniReader ini(decode1251(bytes));
    FdsContent content;
    bool ok = false;
    content.business
        = ini.value(QStringLiteral("general"), QStringLiteral("BSN")).value_or(QString()).trimmed().toInt(&ok);
    // A missing BSN and one that is not a number both end here, with the same -1 that a new
    // FdsContent has.
    if (!ok)
        content.business = -1;
    // The general section is absent when there are no general conditions;
    // the groups still read.
    content.general = readConds(ini, sectionName(-1));
    // A section that exists but has no id_Obj0 still adds an empty group.
    for (int s = 0; ini.hasSection(sectionName(s)); ++s)
        content.groups.append(readConds(ini, sectionName(s)));
    return content;
}

void SaveFdsFile(const QString& path, const FdsContent& content)
{
    // The bytes are made before the file is opened, so a refused text leaves an existing file as
    // it was. QSaveFile does the same for a failed write: it replaces the target only in commit().
    const QByteArray bytes = WriteFds(content);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FilterError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

FdsContent LoadFdsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FilterError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
    return ReadFds(file.readAll());
}

QList<FdsCond> FdsCondsOf(const TTaskMasterClass& task)
{
    QList<FdsCond> conds;
    for (int i = 0; i < task.CondCount(); ++i) {
        const TFilterData* f = task.GetCond(i);
        const TUFDBObj* m = f->GetMember();
        // A condition without a member has no ids to store and is left out, so the list may be
        // shorter than CondCount().
        if (!m)
            continue;
        const QVariant prop = m->GetPropID();
        conds.append(FdsCond{m->GetObjID().toString(), isNullish(prop) ? QString() : prop.toString(),
            m->GetRelID().toString(), f->CondCode, f->Par1, f->GetPar2()});
    }
    return conds;
}

int AddFdsConds(TTaskMasterClass& task, const QList<FdsCond>& conds)
{
    int added = 0;
    // AddCond takes par2 before par1. Both are strings, so the compiler would not notice them
    // swapped.
    for (const FdsCond& c : conds)
        if (AddCond(task, idOrNull(c.idProp), idOrNull(c.idObj), c.par2, c.par1, c.code, idOrNull(c.idRel)))
            ++added;
    return added;
}

} // namespace qrt::filter
