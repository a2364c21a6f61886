// docs/interface-reference.md is generated from the server's tables; it must
// not go stale. QRT_WRITE_REFERENCE=1 writes it instead of checking it.

#include "InterfaceReference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString referencePath()
{
    // __FILE__ may be relative to the build folder, where the tests run.
    QDir root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir(); // server/tests
    root.cdUp();
    root.cdUp();
    return root.filePath(QStringLiteral("docs/interface-reference.md"));
}

TEST(InterfaceReference, DocumentMatchesTheServersTables)
{
    const QByteArray generated = qrt::server::interfaceReferenceMarkdown().toUtf8();
    QFile file(referencePath());
    if (qEnvironmentVariable("QRT_WRITE_REFERENCE") == QLatin1String("1")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << referencePath().toStdString();
        file.write(generated);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << referencePath().toStdString();
    EXPECT_TRUE(file.readAll() == generated)
        << "docs/interface-reference.md is stale: in build/ run "
           "QRT_WRITE_REFERENCE=1 server/tests/server_tests_InterfaceReferenceTest";
}

} // namespace
