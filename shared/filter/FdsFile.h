#pragma once

// The saved-filter file ".fds": the business and the conditions of a filter
// (general conditions and additional groups) as INI text in Windows-1251
// with CR LF line ends.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qrt::filter {

class TTaskMasterClass;

// One condition as the file keeps it (ids as texts, empty for none).
struct FdsCond {
    QString idObj;
    QString idProp;
    QString idRel;
    int code = 0;
    QString par1;
    QString par2;

    friend bool operator==(const FdsCond&, const FdsCond&) = default;
};

struct FdsContent {
    int business = -1;
    QList<FdsCond> general;
    QList<QList<FdsCond>> groups;

    friend bool operator==(const FdsContent&, const FdsContent&) = default;
};

// The file's bytes. A group without conditions writes no section and the
// later groups are numbered on, so every group with conditions reads back.
// A text that Windows-1251 cannot hold, or a line break in a value, is
// refused (FilterError).
QByteArray WriteFds(const FdsContent& content);
// Reads as the editor does: groups while their numbers are contiguous,
// conditions while their numbers are.
FdsContent ReadFds(const QByteArray& bytes);

// Whole files; a failure throws FilterError naming the file.
void SaveFdsFile(const QString& path, const FdsContent& content);
FdsContent LoadFdsFile(const QString& path);

// A task's conditions for the file, and the file's conditions added to a
// task (those whose member the model lacks are skipped); the number added.
QList<FdsCond> FdsCondsOf(const TTaskMasterClass& task);
int AddFdsConds(TTaskMasterClass& task, const QList<FdsCond>& conds);

} // namespace qrt::filter
