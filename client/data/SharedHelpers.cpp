/*
 * Collects independent helpers for dates, numbers, clipboard, lists, printing and widgets. Most
 * work only on their arguments and the Qt application; the status functions share one stored
 * receiver, which has to be set before any status text can arrive. Many of them answer missing or
 * unusable input with a neutral result such as 0, an empty text, a null pointer or no action.
 */
#include "SharedHelpers.h"

#include "ClientDataSet.h"
#include "DataSetFilter.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "WindowMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace qrt::client {

TDBObj::TDBObj()
    : ID(nullValue())
{
}

TDBObj::TDBObj(QVariant id, QString name)
    : ID(std::move(id))
    , Name(std::move(name))
{
}

// The upper bound is the last millisecond of the day, so a range built from both bounds includes
// its end.
QDateTime DayBound(const QDateTime& dt, bool endOfDay)
{
    return QDateTime(dt.date(), endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0), dt.timeSpec());
}

// Keeps the time of day: Wednesday 15:00 goes back two days to Monday 15:00, and a Sunday goes
// back six. Use DayBound for midnight.
QDateTime WeekStart(const QDateTime& dt)
{
    // Qt numbers Monday 1 .. Sunday 7.
    return dt.addDays(1 - dt.date().dayOfWeek());
}

// Needs a valid date, since the weekday number from 1 to 7 is the index into the table plus one.
QString DayOfWeekName(const QDate& date)
{
    static const char* const names[]
        = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресение"};
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

QString FormatDateGenitive(const QString& format, const QDateTime& dt)
{
    if (!dt.isValid() || dt.date() <= QDate(1899, 12, 30))
        return {};
    QString text = formatDateTime(format, dt);
    struct Rule {
        QString from, to;
    };
    // Months with the same ending share a rule, so "Январь" becomes "Января" and "Февраль" becomes
    // "Февраля". The others replace the whole name, because their endings are too short or differ.
    auto rule = [](int month) -> Rule {
        switch (month) {
        case 1:
        case 9:
        case 10:
        case 11:
        case 12:
            return {QStringLiteral("рь"), QStringLiteral("ря")};
        case 2:
        case 4:
        case 7:
            return {QStringLiteral("ль"), QStringLiteral("ля")};
        case 3:
            return {QStringLiteral("Март"), QStringLiteral("Марта")};
        case 5:
            return {QStringLiteral("Май"), QStringLiteral("Мая")};
        case 6:
            return {QStringLiteral("Июнь"), QStringLiteral("Июня")};
        default:
            return {QStringLiteral("Август"), QStringLiteral("Августа")};
        }
    };
    const Rule r = rule(dt.date().month());
    // Matches in any letter case, but the inserted text has the case written in the rule.
    text.replace(r.from, r.to, Qt::CaseInsensitive);
    return text;
}

// An unreadable text and a real zero both give 0, so callers cannot tell them apart.
double TextToFloatAny(const QString& text)
{
    return parseTypedNumber(text).value_or(0);
}

double FloatFromClipboard()
{
    QString s = QGuiApplication::clipboard()->text();
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    // Both separators are dots by now, so "1 234,5" reads as 1234.5, while "1.234,5" has two dots
    // and gives 0.
    if (s.count(QLatin1Char('.')) > 1)
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    return ok ? v : 0;
}

double VarAsFloat(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return 0;
    // Decimal is a type of its own and is unwrapped before the conversion.
    case ValueKind::Decimal:
        return v.value<Decimal>().toDouble();
    case ValueKind::Text:
        return TextToFloatAny(v.toString());
    default:
        return v.toDouble();
    }
}

namespace {
// A QPointer turns null when the receiver is destroyed, so later status texts are dropped instead
// of reaching a dead object.
QPointer<QObject> g_statusReceiver;
}

void SetStatusReceiver(QObject* receiver)
{
    g_statusReceiver = receiver;
}

void SetStatusText(const QString& text, int panel)
{
    if (!g_statusReceiver)
        return;
    WindowMessageEvent e(WM_SETSTATUSTEXT, 0, panel, text);
    // sendEvent() delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QCoreApplication::sendEvent(g_statusReceiver, &e);
}

void CopyWideTextToClipboard(const QString& text)
{
    // An empty text leaves the clipboard as it was.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void SortStringList(QStringList& list, bool caseSensitive)
{
    Q_UNUSED(caseSensitive); // items always compare without letter case
    QCollator collator{QLocale(QLocale::Russian)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so items that differ only in letter case keep their relative order.
    std::stable_sort(
        list.begin(), list.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void AddRecentItem(QComboBox* combo, const QString& text)
{
    if (!combo || text.isEmpty())
        return;
    // The old entry goes first, before the limit is checked: choosing an item again in a full list
    // of 10 leaves 9 and pushes none out.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->removeItem(i);
            break;
        }
    }
    if (combo->count() >= 10)
        combo->removeItem(9);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}

bool PrintStringList(const QStringList& lines, const QFont* font, const QString& title)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Не удалось начать печать");
    QFont ownFont;
    ownFont.setPointSize(10);
    painter.setFont(font ? *font : ownFont);
    // The resolution is in dots per inch, so the margin is half an inch. The font metrics are read
    // after begin() and setFont(), so they are in the printer's units.
    const int margin = printer.resolution() / 2;
    const int height = painter.fontMetrics().height();
    const int step = height + height / 2;
    // With a height of 6600, a margin of 300 and a step of 150 this gives 42 lines. The minimum of
    // 1 keeps a very large font printing one line per page.
    const int perPage = std::max(1, (printer.height() - margin) / step);
    int onPage = 0;
    for (const QString& line : lines) {
        // A new page starts only when another line is waiting, so a full last page is not followed
        // by a blank one.
        if (onPage == perPage) {
            printer.newPage();
            onPage = 0;
        }
        // drawText() takes the baseline, hence the ascent added to the top of the line.
        painter.drawText(margin, margin + onPage * step + painter.fontMetrics().ascent(), line);
        ++onPage;
        // Keeps the window painted without letting the user act mid-job.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (printer.printerState() == QPrinter::Aborted)
            break;
    }
    painter.end();
    return true;
}

// The search starts with the component itself and passes over parents that are not widgets.
QWidget* GetOwnerForm(QObject* component)
{
    for (QObject* o = component; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isWindow())
            return w;
    }
    return nullptr;
}

namespace {

void setTreeEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    const QColor colour = enabled ? QApplication::palette().color(QPalette::Active, QPalette::Base)
                                  : QApplication::palette().color(QPalette::Inactive, QPalette::Window);
    QList<QWidget*> tree = control->findChildren<QWidget*>();
    // findChildren() covers all levels below the control but not the control itself.
    tree.prepend(control);
    for (QWidget* w : tree) {
        // Earlier states are not remembered: enabling the tree also enables children that had been
        // disabled one by one.
        w->setEnabled(enabled);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            QPalette p = w->palette();
            // Without a colour group the colour is set for all groups, so it shows in the disabled
            // state too.
            p.setColor(QPalette::Base, colour);
            w->setPalette(p);
        }
    }
}

} // namespace

void DisableControlTree(QWidget* control)
{
    setTreeEnabled(control, false);
}

void EnableControlTree(QWidget* control)
{
    setTreeEnabled(control, true);
}

// Locks are not counted: one UnlockRedraw ends any number of them.
void LockRedraw(QWidget* control)
{
    if (control)
        control->setUpdatesEnabled(false);
}

void UnlockRedraw(QWidget* control)
{
    if (!control)
        return;
    control->setUpdatesEnabled(true);
    control->update();
}

// Both outputs are set in every case, also for a null grid.
void GridEhMouseCell(const QAbstractItemView* grid, QPoint point, int& column, int& row)
{
    const QModelIndex index = grid ? grid->indexAt(point) : QModelIndex();
    column = index.isValid() ? index.column() : -1;
    row = index.isValid() ? index.row() : -1;
}

} // namespace qrt::client
