/*
 * Runs the rate window, where the grid is a picture of m_reading and is redrawn from it after each
 * change. Choosing a business loads its currencies, reading the sources adds columns and new
 * rates, and OK saves the selected rows. Grid rows count from 1 because row 0 holds the titles,
 * while the table widget's own rows and the rate list count from 0; hence the + 1 on each row
 * taken from the widget. Actions run through ActionGuard.
 */
#include "uCurRateUpdater.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "CardFrame.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "InputDialogs.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WindowHost.h"
#include "uDM.h"
#include "uHtmlTableGrid.h"
#include "uURLParser.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Marks a new-rate cell whose row has changed, so the delegate can frame it without knowing the
// rate list.
constexpr int kChangedRole = Qt::UserRole + 1;

// Gives up to 12 significant digits with a decimal comma and no group separators: 1234.5 becomes
// "1234,5". A null rate gives an empty text, not "0".
QString rateText(const QVariant& rate)
{
    if (isNullish(rate))
        return {};
    QLocale ru(QLocale::Russian);
    ru.setNumberOptions(QLocale::OmitGroupSeparator);
    return ru.toString(rate.toDouble(), 'g', 12);
}

// The selection check box is centred in its cell; a changed new rate is
// framed in red, and its text is red in the focused cell.
class RateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == TCurRateUpdater::ColCheck && index.data(Qt::CheckStateRole).isValid()) {
            paintCheckBox(painter, option, index);
            return;
        }
        const bool changed = index.data(kChangedRole).toBool();
        QStyleOptionViewItem opt(option);
        if (changed && (opt.state & QStyle::State_HasFocus)) {
            opt.palette.setColor(QPalette::Text, Qt::red);
            // Both colours are set because a focused cell may also be selected, and selected text
            // is drawn in HighlightedText.
            opt.palette.setColor(QPalette::HighlightedText, Qt::red);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (!changed)
            return;
        painter->save();
        painter->setPen(Qt::red);
        // A one-pixel outline extends one pixel past the rectangle's width and height, so it is
        // shrunk to stay inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    void paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // With the built-in indicator and the text removed, the style draws only the background
        // and selection here; the centred box follows on top.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
        QStyleOptionButton box;
        box.rect = QRect(0, 0, kCheckBoxSize, kCheckBoxSize);
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled
            | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }

    static constexpr int kCheckBoxSize = 15;
};

} // namespace

// The remembered business is only loaded here. It is applied, and the currencies are fetched, when
// the window is first shown.
TCurRateUpdater::TCurRateUpdater(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CurRateUpdater"));
    setWindowTitle(QStringLiteral("Обновление курсов"));
    resize(760, 480);

    toolBar = new QToolBar(this);
    aReadSites = addAction(QStringLiteral("aReadSites"), QStringLiteral("Прочитать курс"), [this] { ReadRates(); });
    aEditRate = addAction(QStringLiteral("aEditRate"), QStringLiteral("Редактировать курс"), [this] { EditRate(); });
    aSelectAll = addAction(QStringLiteral("aSelectAll"), QStringLiteral("Выделить все"), [this] { SelectAll(true); });
    aUnSelectAll
        = addAction(QStringLiteral("aUnSelectAll"), QStringLiteral("Снять выделение"), [this] { SelectAll(false); });
    aEditRate->setEnabled(false);

    fBsnSelector = new TfBsnSelector(this);
    StringGridRates = new TStringGrid(this);
    StringGridRates->setFixedRow(true);
    StringGridRates->setItemDelegate(new RateCellDelegate(StringGridRates));
    // Lets eventFilter take the Space key before the table handles it.
    StringGridRates->installEventFilter(this);

    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { OkClick(); });
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // No default button: Enter belongs to the rate grid.
    btnOk->setDefault(false);
    btnOk->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(fBsnSelector);
    layout->addWidget(StringGridRates, 1);
    layout->addWidget(buttons.box);

    connect(fBsnSelector, &TfBsnSelector::businessChosen, this, [this](const QVariant& id) {
        // Must be stored before FormActivate, which sets the selector from m_rememberedBsn and
        // would otherwise switch back to the previous business.
        m_rememberedBsn = id;
        ActionGuard::run([this] { FormActivate(); });
    });
    connect(StringGridRates, &QTableWidget::cellPressed, this, [this](int row, int column) {
        if (column == ColCheck)
            ToggleRow(row + 1);
    });
    connect(StringGridRates, &QTableWidget::currentCellChanged, this,
        [this](int row) { aEditRate->setEnabled(RateAt(row + 1) != nullptr); });
    connect(
        StringGridRates, &QTableWidget::cellDoubleClicked, this, [this] { ActionGuard::run([this] { EditRate(); }); });

    m_rememberedBsn = LoadRegValue(settingsKey(), QStringLiteral("id_Bsn"));
}

// The selector is a child widget and is destroyed by the base class later, so it can still be
// asked for its business here.
TCurRateUpdater::~TCurRateUpdater()
{
    SaveRegValue(fBsnSelector->GetBsnID(), settingsKey(), QStringLiteral("id_Bsn"));
}

// The key contains objectName, so the name has to be set before the first load and stay the same
// until the destructor saves.
QString TCurRateUpdater::settingsKey() const
{
    return QString::fromLatin1(kRegRoot) + objectName() + QStringLiteral("\\TCurRateUpdater");
}

QAction* TCurRateUpdater::addAction(const QString& name, const QString& caption, const std::function<void()>& run)
{
    QAction* a = toolBar->addAction(caption);
    a->setObjectName(name);
    a->setToolTip(caption);
    connect(a, &QAction::triggered, this, [run] { ActionGuard::run(run); });
    return a;
}

// Only the first show loads the data. Later show events, such as after a restore, must not discard
// selections and new rates.
void TCurRateUpdater::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    ActionGuard::run([this] { FormActivate(); });
}

bool TCurRateUpdater::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGridRates && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        ToggleRow(StringGridRates->currentRow() + 1);
        // Space is consumed even when there is no current row and nothing is toggled.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the rows from the data set, which drops selections, typed rates, readings and
// currencies found only on pages.
void TCurRateUpdater::FormActivate()
{
    // A null or negative remembered id leaves the selector's own choice in place.
    if (!isNullish(m_rememberedBsn) && m_rememberedBsn.toInt() >= 0)
        fBsnSelector->SetBsnID(m_rememberedBsn);
    resetColumns();
    const QVariant business = fBsnSelector->GetBsnID();
    // The server is asked again only for a different business or a closed data set. For the same
    // business the rows are rebuilt from the records already fetched.
    if (!m_rates.isActive() || m_openedFor != business) {
        m_rates.close();
        // Without a business the data set stays closed and the grid shows no currencies.
        if (business.toInt() > 0) {
            m_rates.setSource(ServerProviders());
            m_rates.setProviderName(QStringLiteral("dsRates2"));
            m_rates.setParam(u"@id_Bsn", business);
            m_rates.open();
        }
        m_openedFor = business;
    }
    m_reading.sources.clear();
    m_reading.rates.clear();
    if (m_rates.isActive())
        m_reading.loadCurrencies(m_rates);
    RefreshRateGrid();
    updateButtons();
}

// Cuts the grid back to the fixed columns, removing the source columns of the last run.
void TCurRateUpdater::resetColumns()
{
    TStringGrid* g = StringGridRates;
    g->setColumnCount(FirstSourceCol);
    g->setColumnWidth(ColCheck, 25);
    const QStringList titles
        = {QStringLiteral("   "), QStringLiteral("Наименование"), QStringLiteral("ISO"), QStringLiteral("Цифр. код"),
            QStringLiteral("Единиц к обмену"), QStringLiteral("Тек. курс"), QStringLiteral("Новый курс")};
    for (int c = 0; c < titles.size(); ++c)
        SetGridCellFit(g, c, 0, titles[c]);
}

// Reads the sources in the order the server returns them, which is also the order of their
// columns. The first failure ends the run.
void TCurRateUpdater::ReadRates()
{
    const QVariant business = fBsnSelector->GetBsnID();
    if (business.toInt() == -1) {
        DialogService::warning(QStringLiteral("Сначала выберите бизнес"),
            QStringLiteral("Не выбран бизнес. Обновление курсов не возможно!"), this);
        return;
    }
    m_reading.startRun();
    resetColumns();
    m_urls.close();
    m_urls.setSource(ServerProviders());
    m_urls.setProviderName(QStringLiteral("dsUrl2"));
    m_urls.setParam(u"@id_Bsn", business);
    m_urls.open();
    TURLParser parser;
    try {
        for (m_urls.first(); !m_urls.eof(); m_urls.next()) {
            const TRateSource source = TRateSource::fromRecord(m_urls);
            QString reason;
            if (!parser.Load(source.URL, &reason))
                throw UserError(QStringLiteral("Ошибка при загрузке страницы ") + source.Name + u'\n' + reason);
            const auto table = parser.ExtractTable(source.UseTable, &reason);
            if (!table)
                throw UserError(QStringLiteral("Ошибка при разборе страницы ") + source.Name + u'\n' + reason);
            m_reading.applyTable(source, *table);
        }
    } catch (...) {
        RefreshRateGrid();
        updateButtons();
        throw;
    }
    RefreshRateGrid();
    updateButtons();
    DialogService::information(QStringLiteral("Ок"), QStringLiteral("Курсы валют успешно прочитаны."), this);
}

// Redraws everything from m_reading. Call it after each change to the rows or sources, followed by
// updateButtons where the change can affect saving.
void TCurRateUpdater::RefreshRateGrid()
{
    TStringGrid* g = StringGridRates;
    const QList<TRate>& rates = m_reading.rates;
    g->setColumnCount(FirstSourceCol + int(m_reading.sources.size()));
    for (int s = 0; s < m_reading.sources.size(); ++s)
        SetGridCellFit(g, FirstSourceCol + s, 0, m_reading.sources[s].Name);
    g->setRowCountWithFixed(int(rates.size()) + 1);
    for (int i = 0; i < rates.size(); ++i) {
        const TRate& r = rates[i];
        const int row = i + 1;
        const QStringList texts = {QString(), r.Name, r.ISOCode, r.NumberCode, QString::number(r.Value),
            rateText(r.Rate), rateText(r.NewRate)};
        for (int c = 0; c < texts.size(); ++c)
            SetGridCellFit(g, c, row, texts[c]);
        for (int s = 0; s < m_reading.sources.size(); ++s)
            SetGridCellFit(g, FirstSourceCol + s, row, r.Readings.value(s));
        // Relies on the loops above having created an item in every column. Currencies that have
        // no id yet are shown in gray.
        for (int c = 0; c < g->columnCount(); ++c)
            g->item(i, c)->setForeground(r.CurrencyId.isNull() ? QBrush(Qt::gray) : QBrush());
        // The box only shows the mark: a press on the cell and Space toggle it
        // (ToggleRow), so the item itself must not toggle on a click.
        QTableWidgetItem* check = g->item(i, ColCheck);
        check->setFlags(check->flags() & ~Qt::ItemIsUserCheckable);
        check->setData(Qt::CheckStateRole, r.Selected ? Qt::Checked : Qt::Unchecked);
        // Set on every redraw, false included, because items are reused and would keep an old
        // mark.
        g->item(i, ColNewRate)->setData(kChangedRole, r.changed());
    }
    aEditRate->setEnabled(RateAt(g->currentRow() + 1) != nullptr);
}

// The pointer goes into the rate list, so it must not be kept across a reload or a run that
// appends rows.
TRate* TCurRateUpdater::RateAt(int row)
{
    const int i = row - 1;
    return i >= 0 && i < m_reading.rates.size() ? &m_reading.rates[i] : nullptr;
}

void TCurRateUpdater::ToggleRow(int row)
{
    TRate* r = RateAt(row);
    if (!r)
        return;
    r->Selected = !r->Selected;
    RefreshRateGrid();
    updateButtons();
}

void TCurRateUpdater::SelectAll(bool selected)
{
    m_reading.selectAll(selected);
    RefreshRateGrid();
    updateButtons();
}

void TCurRateUpdater::updateButtons()
{
    // One selected row with a changed rate is enough to enable OK, yet saving then covers all
    // selected rows and fails if one of them has no new rate.
    btnOk->setEnabled(m_reading.canSave());
}

void TCurRateUpdater::EditRate()
{
    TRate* r = RateAt(StringGridRates->currentRow() + 1);
    if (!r)
        return;
    QString text = rateText(r->NewRate);
    if (!InputValue(QStringLiteral("Курс валюты ") + r->Name, QStringLiteral("Курс"), text, QString(), true, this))
        return;
    const auto rate = RateFromText(text);
    // Text that is no number above 0 clears the new rate, so entering "0" removes it.
    r->NewRate = rate ? QVariant(*rate) : QVariant();
    RefreshRateGrid();
    updateButtons();
}

void TCurRateUpdater::OkClick()
{
    DialogRequest question;
    question.icon = QMessageBox::Question;
    question.caption = QStringLiteral("Сохранить данные?");
    question.text = QStringLiteral("Сохранить новые курсы валют?");
    question.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Yes;
    switch (DialogService::ask(question, this)) {
    case QMessageBox::Yes:
        // The window closes only after a committed save. A failed save, like Cancel in the
        // question, keeps it open with all entries; No closes it without saving.
        if (SaveRates())
            accept();
        break;
    case QMessageBox::No:
        reject();
        break;
    default:
        break;
    }
}

// Supplies the server call and the transaction runner, so that the rate list itself needs no
// window or connection.
bool TCurRateUpdater::SaveRates()
{
    return m_reading.save([](const QString& member, const QVariantList& args) { return CallServer(member, args); },
        fBsnSelector->GetBsnID(),
        [this](const std::function<void()>& writes) { return SaveInServerTrans(this, writes); });
}

void ShowRateUpdater()
{
    DM().CheckRight(Right::Currencies);
    // The window lives on the stack: its destructor stores the chosen business when this function
    // returns, after the success message.
    TCurRateUpdater window(WindowHost::mainWindow());
    if (ExecModal(window) == QDialog::Accepted)
        DialogService::information(
            QStringLiteral("Курсы сохранены"), QStringLiteral("Новые курсы валют успешно сохранены"));
}

} // namespace qrt::client
