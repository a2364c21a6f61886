/*
 * Checks that settings survive a trip through the registry-like store, which here is an ini file
 * in a temporary folder. The fixture points the store at that file before a test and releases it
 * afterwards, so tests share no values. Most tests save through one helper and read back through
 * its counterpart or a key object; the last also reads and rewrites the file directly, to pin down
 * its text format and its behaviour with a second writer.
 */
#include "RegistrySettings.h"
#include "QrtValue.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFile(dir.filePath(QStringLiteral("reg.ini"))); }
    void TearDown() override { SetRegistryFile({}); }
    QTemporaryDir dir;
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndNullDeletes)
{
    const QString key = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TArc");
    SaveRegValue(QVariant(42), key, QStringLiteral("n"));
    SaveRegValue(QVariant(2.5), key, QStringLiteral("f"));
    SaveRegValue(QVariant(QStringLiteral("42")), key, QStringLiteral("t"));
    SaveRegValue(QVariant(true), key, QStringLiteral("b"));
    // The kind is compared as well as the value, because the number 42 and the text "42" would
    // both convert to 42. An int comes back as a 64-bit integer.
    EXPECT_EQ(valueKind(LoadRegValue(key, QStringLiteral("n"))), ValueKind::Int64);
    EXPECT_EQ(LoadRegValue(key, QStringLiteral("n")).toInt(), 42);
    EXPECT_EQ(valueKind(LoadRegValue(key, QStringLiteral("f"))), ValueKind::Double);
    EXPECT_EQ(valueKind(LoadRegValue(key, QStringLiteral("t"))), ValueKind::Text);
    EXPECT_TRUE(LoadRegValue(key, QStringLiteral("b")).toBool()) << "a Boolean comes back as text that converts back";
    // Saving null removes the value, so reading it afterwards gives the same null as a key that
    // was never written.
    SaveRegValue(nullValue(), key, QStringLiteral("n"));
    EXPECT_TRUE(isNull(LoadRegValue(key, QStringLiteral("n"))));
    EXPECT_TRUE(isNull(LoadRegValue(QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\Nowhere"), QStringLiteral("n"))));
}

TEST_F(RegistryTest, CaptionsWithSlashesStayOneValue)
{
    RegKey k(QStringLiteral("fWare\\grdList"));
    // A slash separates groups in a QSettings key and a backslash separates keys here, yet both
    // have to remain part of the column caption. The reads below use the plain caption, so any
    // escaping has to stay inside the store.
    k.setInteger(RegValueName(QStringLiteral("Column_"), QStringLiteral("Цена/шт")), 80);
    k.setInteger(RegValueName(QStringLiteral("Column_"), QStringLiteral("a\\b")), 90);
    EXPECT_EQ(k.value(QStringLiteral("Column_Цена/шт")).toInt(), 80);
    EXPECT_EQ(k.value(QStringLiteral("Column_a\\b")).toInt(), 90);
    // The full path and the short one used above name the same key.
    EXPECT_TRUE(RegKey(QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\fWare\\grdList")).exists());
    EXPECT_FALSE(RegKey(QStringLiteral("fWare\\grdOther")).exists());
    // Top-level groups: one holding only a group exists, a name's prefix does not.
    EXPECT_TRUE(RegKey(QStringLiteral("fWare")).exists());
    // Existence goes by whole path parts. "fWar" is only the start of "fWare", and "Column_" is
    // only the start of value names, so neither counts as a key.
    EXPECT_FALSE(RegKey(QStringLiteral("fWar")).exists());
    EXPECT_FALSE(RegKey(QStringLiteral("fWare\\grdList\\Column_")).exists());
}

TEST_F(RegistryTest, StaleStringListLinesStay)
{
    RegKey k(QStringLiteral("TRecent"));
    SaveStringList(k,
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
        QStringLiteral("Item"));
    // The shorter list overwrites lines one to three and removes nothing, so reading returns a, b,
    // c and then the old 4 and 5. Code that saves a shrinking list has to reckon with that.
    SaveStringList(k, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("Item"));
    QStringList read;
    LoadStringList(k, read, QStringLiteral("Item"));
    EXPECT_EQ(read,
        (QStringList{
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("4"), QStringLiteral("5")}));
}

// Q_OBJECT gives the class its own name in the meta-object; without it the name would be that of
// the Qt base class and the key would differ. As the macro stands in a source file, the moc output
// is included further down.
class TArc : public QMainWindow {
    Q_OBJECT
};
class TfBsnSelector : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

TEST_F(RegistryTest, ControlValueKeyJoinsFormAndControlClasses)
{
    TArc form;
    TfBsnSelector frame(&form);
    EXPECT_EQ(CtrlValueKey(&frame), QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TArcTfBsnSelector"));
    // Without a form around it there is no first half for the key, and the result is empty.
    TfBsnSelector lonely;
    EXPECT_TRUE(CtrlValueKey(&lonely).isEmpty());
    SaveCtrlValue(&frame, 7, QStringLiteral("id"));
    EXPECT_EQ(LoadRegValue(QStringLiteral("TArcTfBsnSelector"), QStringLiteral("id")).toInt(), 7);
}

TEST_F(RegistryTest, MaximisedFormKeepsLastNormalBounds)
{
    QWidget form;
    form.setGeometry(10, 20, 300, 200);
    SaveFormPos(&form, QStringLiteral("TForm1"));
    // The second save runs while the form is maximised: it has to store state 2 but leave the 300
    // width and the left edge of 10 from the first save.
    form.setWindowState(Qt::WindowMaximized);
    SaveFormPos(&form, QStringLiteral("TForm1"));
    const RegKey k(QStringLiteral("TForm1"));
    EXPECT_EQ(k.value(QStringLiteral("WindowState")).toInt(), 2);
    EXPECT_EQ(k.value(QStringLiteral("Width")).toInt(), 300);
    EXPECT_EQ(k.value(QStringLiteral("Left")).toInt(), 10);
}

TEST_F(RegistryTest, MenuChecksRoundTrip)
{
    QMenu menu;
    QAction* a = menu.addAction(QStringLiteral("A"));
    a->setObjectName(QStringLiteral("miA"));
    a->setCheckable(true);
    a->setChecked(true);
    SaveMenuChecks(&menu, QStringLiteral("TMenuHost"));
    // Cleared between saving and loading, so the check found at the end can have come only from
    // the store.
    a->setChecked(false);
    LoadMenuChecks(&menu, QStringLiteral("TMenuHost"));
    EXPECT_TRUE(a->isChecked());
}

#include "RegistrySettingsTest.moc"

// The store is kept open between keys: what a key writes is in the file
// when it closes, and a later key sees what another client wrote meanwhile.
TEST_F(RegistryTest, KeysShareTheFileWithOtherWriters)
{
    const QString file = dir.filePath(QStringLiteral("reg.ini"));
    {
        // The inner scope closes the key before the file is read with a separate QSettings.
        RegKey k(QStringLiteral("TAccCard_v2"));
        k.setInteger(QStringLiteral("Width"), 1400);
    }
    // An integer is stored as text with an "i:" prefix, which is how its type survives in an ini
    // file.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("TAccCard_v2/Width")).toString(),
        QStringLiteral("i:1400"));
    EXPECT_EQ(LoadRegValue(QStringLiteral("TAccCard_v2"), QStringLiteral("Width")).toInt(), 1400);
    {
        // Another client's process rewrites the file.
        QFile other(file);
        // The scope's end closes this file and flushes the text, so the reads below see Height 900
        // and the new Width 1200, not the 1400 saved earlier.
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("[TAccCard_v2]\nHeight=i:900\nWidth=i:1200\n");
    }
    EXPECT_EQ(LoadRegValue(QStringLiteral("TAccCard_v2"), QStringLiteral("Height")).toInt(), 900);
    EXPECT_EQ(LoadRegValue(QStringLiteral("TAccCard_v2"), QStringLiteral("Width")).toInt(), 1200);
    // Saving one value must merge it into the file. Writing back an older picture of the key would
    // lose Height, which this process never saved.
    SaveRegValue(QVariant(3), QStringLiteral("TAccCard_v2"), QStringLiteral("Top"));
    const QSettings after(file, QSettings::IniFormat);
    EXPECT_EQ(after.value(QStringLiteral("TAccCard_v2/Height")).toString(), QStringLiteral("i:900"))
        << "a write keeps what another client wrote";
    EXPECT_EQ(after.value(QStringLiteral("TAccCard_v2/Top")).toString(), QStringLiteral("i:3"));
}
