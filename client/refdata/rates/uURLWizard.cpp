/*
 * Sets up a rate source in three steps: the address, the table on the page and the columns of that
 * table. OpenRateSource resets the state for an address, reads and parses the page and shows the
 * remembered table. The shown and the chosen table are kept apart, and the step to the columns
 * needs both to be the same, because the column lists are filled from the shown grid.
 * SaveRateSource sends the result to the server, as a new source when the id is -1.
 */
#include "uURLWizard.h"

#include "ActionGuard.h"
#include "CardFrame.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ServerAccess.h"
#include "WindowHost.h"
#include "uDM.h"
#include "uHtmlTableGrid.h"
#include "uURLParser.h"
#include "uWebPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Indexed by the page number, so the order must follow the addWidget calls of the constructor.
const char* const kPageCaptions[] = {"Настройка URL", "Разбор URL", "Настройка"};
// In the order in which OpenRateSource stores the columns in m_columns.
const char* const kParamTitles[] = {"Наименование", "Буквенный код ISO", "Цифровой код ISO", "Единиц к обмену", "Курс"};

QToolButton* toolButton(const QString& text, const QString& hint)
{
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// Runs a button's handler inside the action guard.
template <class Button, class Fn> void onClick(Button* button, QObject* context, Fn fn)
{
    QObject::connect(button, &QAbstractButton::clicked, context, [fn] { ActionGuard::run(fn); });
}

} // namespace

TURLWizard::TURLWizard(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("URLWizard"));
    resize(720, 520);
    edName = new QLineEdit;
    edName->setMaxLength(20);
    pages = new QStackedWidget;
    pages->addWidget(buildAddressPage());
    pages->addWidget(buildTablePage());
    pages->addWidget(buildColumnsPage());

    btnBack = new QPushButton(QStringLiteral("Назад"));
    btnNext = new QPushButton(QStringLiteral("Далее"));
    btnOk = new QPushButton(QStringLiteral("OK"));
    btnOk->setToolTip(QStringLiteral("Завершить настройку"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    onClick(btnBack, this, [this] { BackClick(); });
    onClick(btnNext, this, [this] { NextClick(); });
    onClick(btnOk, this, [this] { FinishClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Название")));
    nameRow->addWidget(edName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnBack, btnNext, btnOk, btnCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    // Comes last, since setPage uses the buttons and the number of pages.
    setPage(0);
}

QWidget* TURLWizard::buildAddressPage()
{
    auto* page = new QWidget;
    edURL = new QLineEdit;
    edURL->setMaxLength(255);
    btnBrowse = toolButton(QStringLiteral("Открыть"), QStringLiteral("Открыть в браузере"));
    onClick(btnBrowse, this, [this] { BrowseClick(); });
    lbPageError = new QLabel;
    lbPageError->setWordWrap(true);
    lbPageError->setStyleSheet(QStringLiteral("color: red"));
    browser = new QTextBrowser;
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("URL")));
    row->addWidget(edURL, 1);
    row->addWidget(btnBrowse);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(lbPageError);
    layout->addWidget(browser, 1);
    return page;
}

QWidget* TURLWizard::buildTablePage()
{
    auto* page = new QWidget;
    btnParse = new QPushButton(QStringLiteral("Разбор"));
    btnPrev = toolButton(QStringLiteral("<<"), QStringLiteral("Предыдущая таблица"));
    btnNextTable = toolButton(QStringLiteral(">>"), QStringLiteral("Следующая таблица"));
    lbTable = new QLabel;
    btnUse = toolButton(QStringLiteral("Использовать"), QStringLiteral("Использовать для определения курсов"));
    grid = new TStringGrid;
    onClick(btnParse, this, [this] { ParseClick(); });
    onClick(btnPrev, this, [this] { ShowTableNo(m_shown - 1); });
    onClick(btnNextTable, this, [this] { ShowTableNo(m_shown + 1); });
    onClick(btnUse, this, [this] { UseClick(); });
    btnPrev->setEnabled(false);
    btnNextTable->setEnabled(false);
    btnUse->setEnabled(false);
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnParse, btnPrev, lbTable, btnNextTable, btnUse})
        row->addWidget(w);
    row->addWidget(new QLabel(QStringLiteral("Использовать для определения курсов")));
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(grid, 1);
    return page;
}

QWidget* TURLWizard::buildColumnsPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    for (int p = 0; p < ParamCount; ++p) {
        cbColumns[p] = new QComboBox;
        lbColumns[p] = new QListWidget;
        layout->addWidget(new QLabel(QString::fromUtf8(kParamTitles[p])), 0, p);
        layout->addWidget(cbColumns[p], 1, p);
        layout->addWidget(lbColumns[p], 2, p);
        // The signal also comes when code changes the list, which fillColumnLists has to allow
        // for.
        connect(cbColumns[p], &QComboBox::currentIndexChanged, this, [this, p](int index) { columnChosen(p, index); });
    }
    layout->setRowStretch(2, 1);
    return page;
}

int TURLWizard::page() const
{
    return pages->currentIndex();
}

void TURLWizard::setPage(int index)
{
    pages->setCurrentIndex(index);
    setWindowTitle(QStringLiteral("Настройка загрузки курсов валют - %1 (шаг %2 из %3)")
                       .arg(QString::fromUtf8(kPageCaptions[index]))
                       .arg(index + 1)
                       .arg(pages->count()));
    const bool last = index == pages->count() - 1;
    btnBack->setEnabled(index > 0);
    btnNext->setVisible(!last);
    btnOk->setVisible(last);
    // Refilled at each entry, since another table may have been chosen in the meantime.
    if (last)
        fillColumnLists();
}

bool TURLWizard::refuse(QWidget* focus, const QString& text)
{
    DialogService::error(QStringLiteral("Ошибка"), text, this);
    focus->setFocus();
    return false;
}

void TURLWizard::NextClick()
{
    if (page() == 0) {
        if (edURL->text().trimmed().isEmpty()) {
            refuse(edURL, QStringLiteral("Не указан адрес"));
            return;
        }
    } else if (page() == 1) {
        // ShowTableNo enables the button and UseClick disables it, so an enabled button means that
        // the table on show is not confirmed. With table 2 chosen, going on from table 3 is
        // refused, and after coming back to 2 it must be confirmed again.
        if (m_chosen != m_shown || btnUse->isEnabled()) {
            refuse(btnUse, QStringLiteral("Не выбрана таблица с курсами"));
            return;
        }
    }
    setPage(std::min(page() + 1, pages->count() - 1));
}

void TURLWizard::BackClick()
{
    setPage(std::max(page() - 1, 0));
}

// The date is filled in for reading only; edURL and m_address keep the placeholders, so the
// address is saved unexpanded.
QString TURLWizard::expandedAddress(const QString& address) const
{
    return ExpandDatePlaceholders(address.trimmed(), PageDate());
}

// A preview only: the parsed page, the tables and m_address stay as the last OpenRateSource left
// them.
void TURLWizard::BrowseClick()
{
    if (edURL->text().trimmed().isEmpty()) {
        refuse(edURL, QStringLiteral("Не указан URL"));
        return;
    }
    const QString address = expandedAddress(edURL->text());
    QStringList lines;
    QString reason;
    const bool read = DownloadPage(address, lines, &reason);
    browser->setPlainText(lines.join(u'\n'));
    lbPageError->setText(
        read ? QString() : QStringLiteral("Невозможно прочитать страницу с адресом ") + address + u'\n' + reason);
}

// Reads the page again for the edited name and address. The chosen table and columns go by value,
// so they survive the reset in OpenRateSource; a UserError from there reaches the guard that
// onClick sets up.
void TURLWizard::ParseClick()
{
    OpenRateSource(edName->text().trimmed(), edURL->text().trimmed(), m_chosen, m_columns[PName], m_columns[PISO],
        m_columns[PCode], m_columns[PPieces], m_columns[PRate]);
}

void TURLWizard::LoadRateSource(const QVariant& id)
{
    m_id = id;
    ClientDataSet cds;
    cds.setSource(ServerProviders());
    cds.setProviderName(QStringLiteral("dsURLProp"));
    cds.setParam(u"@id_Url", id);
    cds.open();
    // Without a record the texts are empty and the numbers 0, and OpenRateSource then returns
    // before reading a page.
    const bool found = !cds.isEmpty();
    const auto number = [&](const char16_t* field) { return found ? int(cds.asInteger(field)) : 0; };
    const QString name = found ? cds.asString(u"Name") : QString();
    const QString url = found ? cds.asString(u"URL") : QString();
    const int table = number(u"UseTable");
    const int colName = number(u"ColName");
    const int colISO = number(u"ColISO");
    const int colCode = number(u"ColCode");
    const int colPieces = number(u"ColPieces");
    const int colRate = number(u"ColRate");
    cds.close();
    // OpenRateSource fills the fields and remembers the columns before it reads, so after a failed
    // read the user can correct the address and parse again.
    try {
        OpenRateSource(name, url, table, colName, colISO, colCode, colPieces, colRate);
    } catch (const UserError& e) {
        lbPageError->setText(e.text()); // the source stays editable
        setPage(0);
    }
}

// What belongs to the former page is cleared before the read, so a failed read or an empty address
// leaves no old table on show. Throws UserError when the page cannot be read; callers must handle
// it.
void TURLWizard::OpenRateSource(const QString& name, const QString& address, int table, int colName, int colISO,
    int colCode, int colPieces, int colRate)
{
    edName->setText(name);
    edURL->setText(address);
    m_address = address;
    m_lines.clear();
    m_parse = THyperParse();
    m_chosen = table;
    m_columns = {colName, colISO, colCode, colPieces, colRate};
    m_tableCount = 0;
    m_shown = 0;
    m_shownOk = false;
    grid->clear();
    grid->setColumnCount(0);
    grid->setRowCount(0);
    browser->clear();
    lbPageError->clear();
    lbTable->clear();
    btnPrev->setEnabled(false);
    btnNextTable->setEnabled(false);
    btnUse->setEnabled(false);
    fillColumnLists();
    if (address.trimmed().isEmpty())
        return;

    const QString expanded = expandedAddress(address);
    QString reason;
    if (!DownloadPage(expanded, m_lines, &reason))
        throw UserError(QStringLiteral("Невозможно прочитать страницу с адресом ") + expanded + u'\n' + reason);
    const QString text = m_lines.join(u'\n');
    browser->setPlainText(text);
    m_parse.Parse(text);
    m_tableCount = CountHtmlTables(m_parse);
    // With -1 no table is chosen: ShowTableNo(0) shows none, and of 4 tables the label reads
    // "Таблица 0 из 4", with ">>" leading to the first.
    if (table == -1) {
        ShowTableNo(0);
    } else {
        ShowTableNo(table);
        // The remembered table needs no new confirmation. If its number is above the table count,
        // m_shown is still 0 and the button stays enabled.
        btnUse->setEnabled(m_shown != m_chosen);
    }
    fillColumnLists();
}

// With k out of range the grid and m_shown stay as they are, and only the buttons and the label
// change. A table that cannot be extracted still becomes the shown one, with m_shownOk false, so
// that the user can step past it.
void TURLWizard::ShowTableNo(int k)
{
    btnUse->setEnabled(true);
    if (k > 0 && k <= m_tableCount) {
        m_shown = k;
        m_shownOk = ShowHtmlTable(m_parse, k, grid);
    }
    btnPrev->setEnabled(m_shown > 1);
    btnNextTable->setEnabled(m_shown < m_tableCount);
    lbTable->setText(QStringLiteral("Таблица %1 из %2").arg(k).arg(m_tableCount));
}

void TURLWizard::UseClick()
{
    if (!m_shownOk) {
        DialogService::error(QStringLiteral("Ошибка"),
            QStringLiteral("Данная таблица не поддается разбору и не может быть использована"), this);
        return;
    }
    m_chosen = m_shown;
    btnUse->setEnabled(false);
}

// Every list offers the titles of the shown table's columns and selects
// its remembered column.
void TURLWizard::fillColumnLists()
{
    QStringList titles;
    if (m_shownOk && grid->hasFixedRow())
        for (int c = 0; c < grid->ColCount(); ++c)
            titles << grid->Cells(c, 0);
    for (int p = 0; p < ParamCount; ++p) {
        // Filling an empty combo box selects its first item, and columnChosen then stores 1 in
        // m_columns. So a remembered 3 is kept aside, put back and selected as index 2; a number
        // without a column selects nothing and stays remembered.
        const int remembered = m_columns[p];
        cbColumns[p]->clear();
        cbColumns[p]->addItems(titles);
        cbColumns[p]->setMaxVisibleItems(std::max(10, int(titles.size())));
        m_columns[p] = remembered;
        cbColumns[p]->setCurrentIndex(remembered >= 1 && remembered <= titles.size() ? remembered - 1 : -1);
    }
}

// The list box shows the column's cell of every row below the titles; no
// choice keeps the remembered column.
void TURLWizard::columnChosen(int param, int index)
{
    lbColumns[param]->clear();
    if (index < 0)
        return;
    for (int r = 1; r < grid->RowCount(); ++r)
        lbColumns[param]->addItem(grid->Cells(index, r));
    // Stored from 1, so the third column, index 2, is kept as 3.
    m_columns[param] = index + 1;
}

bool TURLWizard::checkFinish()
{
    if (edName->text().trimmed().isEmpty())
        return refuse(edName, QStringLiteral("Не указано название ресурса"));
    for (QComboBox* cb : cbColumns)
        if (cb->currentIndex() < 0)
            return refuse(cb, QStringLiteral("Не выбран столбец для параметра"));
    for (int a = 0; a < ParamCount; ++a)
        for (int b = a + 1; b < ParamCount; ++b)
            if (cbColumns[a]->currentIndex() == cbColumns[b]->currentIndex())
                return refuse(cbColumns[b], QStringLiteral("Выбраны одинаковые столбцы для разных параметров"));
    return true;
}

void TURLWizard::FinishClick()
{
    if (checkFinish() && SaveRateSource())
        accept();
}

bool TURLWizard::SaveRateSource()
{
    // The server calls take these by position, with the rate before the pieces, unlike m_columns.
    // m_address is the address given to the last OpenRateSource, whose page the tables come from,
    // and not the present text of edURL.
    const QVariantList values = {edName->text().trimmed(), m_address, m_chosen, m_columns[PName], m_columns[PISO],
        m_columns[PCode], m_columns[PRate], m_columns[PPieces]};
    QVariant saved;
    const bool ok = SaveInServerTrans(this, [&] {
        // An id of -1 marks a new source; Crn_URLAdd returns its id or -1 for a failure,
        // Crn_URLEdit takes the id in front of the same values and returns 1 for success.
        if (m_id.toInt() == -1) {
            saved = CallServer(QStringLiteral("Crn_URLAdd"), values);
            if (saved.toInt() == -1)
                throw UserError(QStringLiteral("Сервер не добавил источник курсов"));
            return;
        }
        if (CallServer(QStringLiteral("Crn_URLEdit"), QVariantList{m_id} + values).toInt() != 1)
            throw UserError(QStringLiteral("Сервер не изменил источник курсов"));
        saved = m_id;
    });
    // m_id changes only after the save as a whole has succeeded, so a failed add can be tried
    // again as an add.
    if (ok)
        m_id = saved;
    return ok;
}

// Opens the wizard for the source, with -1 for a new one, and reads its page before the window
// appears. sourceId is changed only when the wizard was accepted, and then holds the id of an
// added source.
bool EditRateSource(QVariant& sourceId)
{
    TURLWizard wizard(WindowHost::mainWindow());
    wizard.LoadRateSource(sourceId);
    if (ExecModal(wizard) != QDialog::Accepted)
        return false;
    sourceId = wizard.sourceId();
    DialogService::information(QStringLiteral("Внимание"), QStringLiteral("Данные успешно сохранены"));
    return true;
}

} // namespace qrt::client
