#pragma once

// Per-user settings under the key "\SOFTWARE\QJ\Vxlr_QRT\..." kept in a
// QSettings store (organisation "QJ", application "Vxlr_QRT"). Values keep
// their type (integer, floating-point or text) through a tag, since the
// settings file itself stores only text.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QMenu;
class QSettings;
class QSplitter;
class QWidget;

namespace qrt::client {

// The root every window key starts with.
inline constexpr const char* kRegRoot = "\\SOFTWARE\\QJ\\Vxlr_QRT\\";

// One key of the store. Writers create it; readers see nothing when it is absent.
// Keys share one settings object per thread; a key that wrote saves the file
// when it closes.
class RegKey {
public:
    // key: "\SOFTWARE\QJ\Vxlr_QRT\TArc" or a path relative to the root ("TArc").
    explicit RegKey(const QString& key);
    ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    bool exists() const;
    bool hasValue(const QString& name) const;
    // Null when absent; otherwise a qint64, double or QString as stored.
    QVariant value(const QString& name) const;
    void setInteger(const QString& name, qint64 v);
    void setFloat(const QString& name, double v);
    void setText(const QString& name, const QString& v);
    void remove(const QString& name);

    const QString& path() const { return m_group; }

private:
    std::shared_ptr<QSettings> m_settings; // the thread's kept store
    QString m_group;
    bool m_written = false;
};

// Where the store lives. Tests point it at a temporary file; an empty path
// returns to the user's own store.
void SetRegistryFile(const QString& iniPath);
// A new settings object on the current store (caller owns it).
std::unique_ptr<QSettings> OpenRegistryStore();

// Writes by the value's type: Null or Empty deletes; integers as integers;
// doubles, decimals and date-times as floating-point; the rest as text.
void SaveRegValue(const QVariant& value, const QString& key, const QString& name);
// The stored value (qint64, double or QString); Null when absent.
QVariant LoadRegValue(const QString& key, const QString& name);

// The key of a control's value: the root, the class name of the control's
// owner form and the control's class name run together. Empty when the
// control has no owner form.
QString CtrlValueKey(const QWidget* control);
void SaveCtrlValue(const QWidget* control, const QVariant& value, const QString& name);
QVariant LoadCtrlValue(const QWidget* control, const QString& name);

void SaveFormPos(const QWidget* form, const QString& key);
void LoadFormPos(QWidget* form, const QString& key);

// A splitter's position: the size of the first pane, under the splitter's
// object name followed by "_Val2".
void SaveSplitterPos(const QSplitter* splitter, const QString& key);
void LoadSplitterPos(QSplitter* splitter, const QString& key);

void SaveStringList(RegKey& key, const QStringList& lines, const QString& baseName);
// Appends the stored lines base0, base1 ... (at most 9, up to the first gap).
void LoadStringList(const RegKey& key, QStringList& lines, const QString& baseName);

void SaveMenuChecks(const QMenu* menu, const QString& key);
void LoadMenuChecks(QMenu* menu, const QString& key);

// "Column_" + caption and the like: '/' and '\' would split the name into
// keys, so they are escaped.
QString RegValueName(const QString& prefix, const QString& caption);

} // namespace qrt::client
