/*
 * Keeps typed values in a text-only QSettings store, addressed by registry-style keys. Callers
 * open a RegKey, which takes the thread's kept settings object, turns the key into a group and
 * tags or untags values on the way through. The free functions build on it: some save single
 * values, others the state of windows, splitters, menus and string lists. Writing goes to the
 * shared object at once and to the file when the writing key closes, so a key should live only as
 * long as its batch of writes.
 */
#include "RegistrySettings.h"

#include "QrtValue.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace qrt::client {

namespace {

// Compared with the kept store's file each time a key opens, so a change takes effect at the next
// RegKey; keys already open stay on the store they hold.
QString g_registryFile;

// Value tags: the first two characters of every stored text.
const QString kIntTag = QStringLiteral("i:");
const QString kFloatTag = QStringLiteral("f:");
const QString kTextTag = QStringLiteral("s:");

// Both spellings of a key end as the same QSettings group: "\SOFTWARE\QJ\Vxlr_QRT\TArc\" and
// "TArc" both give "TArc". Slashes become backslashes first so that the root matches in either
// style, and become '/' again at the end because that is QSettings' group separator. The root
// alone gives an empty group.
QString groupOf(QString key)
{
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString root = QString::fromLatin1(kRegRoot);
    if (key.startsWith(root, Qt::CaseInsensitive))
        key = key.mid(root.size());
    else if (key.startsWith(QLatin1Char('\\')))
        key = key.mid(1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Keeps a value name in one piece, since QSettings would take a slash in it for a subgroup: "a/b"
// becomes "a%2Fb". '%' itself is escaped to "%25", so a name that already contains "%2F" cannot
// collide with an escaped one.
QString escapeName(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (c == u'%' || c == u'/' || c == u'\\')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

void SetRegistryFile(const QString& iniPath)
{
    g_registryFile = iniPath;
}

namespace {

// The store's settings object, kept while its file stays the one set: a key
// opened again does not build the store anew, it only asks whether the file
// changed since (another client may have written it).
struct KeptStore {
    QString file;
    std::shared_ptr<QSettings> settings;
};

KeptStore& keptStore()
{
    // One store per thread, so no two threads work on the same QSettings object through their
    // keys.
    thread_local KeptStore kept;
    return kept;
}

std::shared_ptr<QSettings> registryStore()
{
    KeptStore& kept = keptStore();
    // Replacing the pointer does not pull the store from under an open RegKey, which shares its
    // ownership.
    if (!kept.settings || kept.file != g_registryFile) {
        kept.settings = OpenRegistryStore();
        kept.file = g_registryFile;
    } else {
        kept.settings->sync();
    }
    return kept.settings;
}

} // namespace

std::unique_ptr<QSettings> OpenRegistryStore()
{
    if (!g_registryFile.isEmpty())
        return std::make_unique<QSettings>(g_registryFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QJ"), QStringLiteral("Vxlr_QRT"));
}

RegKey::RegKey(const QString& key)
    : m_settings(registryStore())
    , m_group(groupOf(key))
{
}

// What was written reaches the file when the key closes.
RegKey::~RegKey()
{
    if (m_written)
        m_settings->sync();
}

// The group opened here must be closed before returning: the settings object is shared, and a
// group left open would prefix the paths of every other key on this thread. The root key counts as
// existing even in an empty store.
bool RegKey::exists() const
{
    if (m_group.isEmpty())
        return true;
    // Asked inside the group: only its own part of the store is read, not
    // every window's settings (a key's group exists while it holds a value).
    m_settings->beginGroup(m_group);
    const bool found = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return found;
}

bool RegKey::hasValue(const QString& name) const
{
    return m_settings->contains(m_group + QLatin1Char('/') + escapeName(name));
}

// Undoes the tagging of the setters: "i:42" gives the integer 42, "f:2.5" the double 2.5 and
// "s:42" the text "42". Text without a known tag is returned whole.
QVariant RegKey::value(const QString& name) const
{
    const QVariant raw = m_settings->value(m_group + QLatin1Char('/') + escapeName(name));
    if (!raw.isValid())
        return nullValue();
    const QString s = raw.toString();
    if (s.startsWith(kIntTag))
        return QVariant(s.mid(2).toLongLong());
    if (s.startsWith(kFloatTag))
        return QVariant(s.mid(2).toDouble());
    if (s.startsWith(kTextTag))
        return QVariant(s.mid(2));
    return QVariant(s);
}

void RegKey::setInteger(const QString& name, qint64 v)
{
    m_written = true;
    m_settings->setValue(m_group + QLatin1Char('/') + escapeName(name), kIntTag + QString::number(v));
}

void RegKey::setFloat(const QString& name, double v)
{
    m_written = true;
    // 17 significant digits are enough for any finite double to read back as exactly the same
    // value; fewer could change its last bits.
    m_settings->setValue(m_group + QLatin1Char('/') + escapeName(name), kFloatTag + QString::number(v, 'g', 17));
}

void RegKey::setText(const QString& name, const QString& v)
{
    m_written = true;
    m_settings->setValue(m_group + QLatin1Char('/') + escapeName(name), kTextTag + v);
}

void RegKey::remove(const QString& name)
{
    m_written = true;
    m_settings->remove(m_group + QLatin1Char('/') + escapeName(name));
}

// Joins the parts unchanged; the escaping is done by RegKey when the name is used, so escaping
// here as well would double it.
QString RegValueName(const QString& prefix, const QString& caption)
{
    return prefix + caption;
}

// The types come back simplified: a Bool is read as the text "True" or "False", and a Decimal or
// DateTime as a double. The file is saved on return, when the local key closes.
void SaveRegValue(const QVariant& value, const QString& key, const QString& name)
{
    RegKey k(key);
    switch (valueKind(value)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        k.remove(name);
        break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        k.setInteger(name, value.toLongLong());
        break;
    case ValueKind::Double:
        k.setFloat(name, value.toDouble());
        break;
    case ValueKind::Decimal:
        k.setFloat(name, value.value<Decimal>().toDouble());
        break;
    case ValueKind::DateTime: {
        // Days since 30.12.1899 with the time as the fraction.
        const QDateTime dt = value.toDateTime();
        // Noon on 1 January 1900 is 2 days plus 43200000 / 86400000, stored as 2.5.
        const double days = QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        k.setFloat(name, days);
        break;
    }
    case ValueKind::Bool:
        k.setText(name, value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    default:
        k.setText(name, value.toString());
        break;
    }
}

QVariant LoadRegValue(const QString& key, const QString& name)
{
    return RegKey(key).value(name);
}

// Namespaces are cut from both class names, so a QComboBox on a form of class qrt::client::TArc
// gets the root followed by "TArcQComboBox". Controls of the same class on one form share that
// key, and only the value name tells them apart.
QString CtrlValueKey(const QWidget* control)
{
    if (!control)
        return {};
    const QWidget* form = control->window();
    if (!form || form == control)
        return {};
    return QString::fromLatin1(kRegRoot) + QString::fromLatin1(form->metaObject()->className()).section(u':', -1)
        + QString::fromLatin1(control->metaObject()->className()).section(u':', -1);
}

void SaveCtrlValue(const QWidget* control, const QVariant& value, const QString& name)
{
    const QString key = CtrlValueKey(control);
    if (!key.isEmpty())
        SaveRegValue(value, key, name);
}

QVariant LoadCtrlValue(const QWidget* control, const QString& name)
{
    const QString key = CtrlValueKey(control);
    return key.isEmpty() ? nullValue() : LoadRegValue(key, name);
}

void SaveFormPos(const QWidget* form, const QString& key)
{
    RegKey k(key);
    const int state = form->isMaximized() ? 2 : form->isMinimized() ? 1 : 0;
    k.setInteger(QStringLiteral("WindowState"), state);
    // A maximized window leaves the stored rectangle alone, so the last one saved in another state
    // survives for later.
    if (state == 2)
        return;
    const QRect g = form->geometry();
    k.setInteger(QStringLiteral("Top"), g.top());
    k.setInteger(QStringLiteral("Left"), g.left());
    k.setInteger(QStringLiteral("Height"), g.height());
    k.setInteger(QStringLiteral("Width"), g.width());
}

void LoadFormPos(QWidget* form, const QString& key)
{
    const RegKey k(key);
    if (!k.exists())
        return;
    QRect g = form->geometry();
    // Each value is applied only when it is stored; a missing one leaves that part of the current
    // geometry as it is.
    auto take = [&](const char* name, auto apply) {
        const QVariant v = k.value(QString::fromLatin1(name));
        if (!isNull(v))
            apply(int(v.toLongLong()));
    };
    take("Top", [&](int v) { g.moveTop(v); });
    take("Left", [&](int v) { g.moveLeft(v); });
    take("Height", [&](int v) { g.setHeight(v); });
    take("Width", [&](int v) { g.setWidth(v); });
    form->setGeometry(g);
    // The state comes after the rectangle, so that setting the geometry does not act on a window
    // already maximized or minimized.
    take("WindowState", [&](int v) {
        form->setWindowState(v == 2 ? Qt::WindowMaximized : v == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
    });
}

void SaveSplitterPos(const QSplitter* splitter, const QString& key)
{
    if (!splitter || splitter->count() < 2)
        return;
    RegKey(key).setInteger(splitter->objectName() + QStringLiteral("_Val2"), splitter->sizes().constFirst());
}

void LoadSplitterPos(QSplitter* splitter, const QString& key)
{
    if (!splitter || splitter->count() < 2)
        return;
    const QVariant v = LoadRegValue(key, splitter->objectName() + QStringLiteral("_Val2"));
    if (isNull(v))
        return;
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // With two panes of 200 and 600 and a stored 300, the sizes become 300 and 500, keeping the
    // total of 800. A stored value above the total leaves the second pane 0, and a negative one
    // counts as 0.
    const int first = std::max(0, int(v.toLongLong()));
    sizes[0] = first;
    sizes[1] = std::max(0, total - first);
    splitter->setSizes(sizes);
}

// Writes base0, base1 and so on through the caller's key, so the file is saved when that key
// closes and not here.
void SaveStringList(RegKey& key, const QStringList& lines, const QString& baseName)
{
    for (int i = 0; i < lines.size(); ++i)
        key.setText(baseName + QString::number(i), lines[i]);
}

void LoadStringList(const RegKey& key, QStringList& lines, const QString& baseName)
{
    for (int i = 0; i < 9; ++i) {
        const QVariant v = key.value(baseName + QString::number(i));
        if (isNull(v))
            break;
        lines.append(v.toString());
    }
}

// Only the menu's own actions are visited, not those inside submenus. The object name is the value
// name, so renaming an action loses its saved state.
void SaveMenuChecks(const QMenu* menu, const QString& key)
{
    RegKey k(key);
    for (const QAction* a : menu->actions())
        if (!a->objectName().isEmpty() && a->isCheckable())
            k.setText(a->objectName(), a->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void LoadMenuChecks(QMenu* menu, const QString& key)
{
    const RegKey k(key);
    if (!k.exists())
        return;
    for (QAction* a : menu->actions()) {
        if (a->objectName().isEmpty() || !a->isCheckable())
            continue;
        const QVariant v = k.value(a->objectName());
        // An action with nothing stored keeps its present state. Any stored text other than
        // "True", in whatever case, unchecks it, and a change of state emits toggled().
        if (!isNull(v))
            a->setChecked(v.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0);
    }
}

} // namespace qrt::client
