#pragma once

// A saved workbook's first sheet as openpyxl (the system's /usr/bin/python3)
// reads it: every cell's value as text by "row,col"; strict turns openpyxl's
// warnings into errors.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QJsonObject SheetReadBack(const QString& path, bool strict = true)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "import json,sys,warnings\n%1import openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                "print(json.dumps({'%d,%d'%(c.row,c.column): str(c.value) for r in ws.iter_rows() "
                "for c in r if c.value is not None}))")
                .arg(strict ? QStringLiteral("warnings.simplefilter('error')\n") : QString()),
            path});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
