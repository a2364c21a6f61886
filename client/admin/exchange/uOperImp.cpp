/*
 * Recreates the operations of an exchange file in a business the user picks, through server calls,
 * then either approves them or writes an answer file for the system that sent them. OperImport
 * loads and sorts the file once; oneBusiness and run then read those rows. The window checks its
 * inputs, asks for confirmation, calls run, and keeps the returned pairs of new id and file key.
 * Approval and the answer file start after run has committed, so a failure in either leaves the
 * imported operations in place. The sort in the constructor is what lets run treat neighbouring
 * rows as one operation.
 */
#include "uOperImp.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExchangeFile.h"
#include "OperFile.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "uDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// Turns an empty string into Null so the server gets "no value" for a blank text. Other values
// pass unchanged, including 0 and false.
QVariant nullIfEmpty(const QVariant& v)
{
    return isNullish(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ? QVariant() : v;
}

} // namespace

// Leaves the rows ordered by operation key, which run depends on: it starts a new operation
// whenever the key changes, so scattered rows of one operation would create it several times.
OperImport::OperImport(const QString& path)
    : m_file(LoadExchangeFile(path, kOperFileKind, OperFileRequired()))
{
    m_remote = m_file.fieldIndex(u"ContrAgentName") < 0;
    m_key = m_file.fieldIndex(m_remote ? u"id_LC_Oper" : u"id_Oper");
    const int key = m_key;
    // The sort is stable, so the goods lines of one operation keep their order in the file. Title
    // rows with key -1, and rows with a Null key (read as 0), come first.
    std::stable_sort(m_file.rows.begin(), m_file.rows.end(), [key](const QVariantList& a, const QVariantList& b) {
        return a.value(key).toLongLong() < b.value(key).toLongLong();
    });
}

// A column the file lacks reads as Null, the same as an empty cell, so callers can ask for
// optional columns without checking for them.
QVariant OperImport::at(const QVariantList& row, const char* field) const
{
    const int i = m_file.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QVariant() : row.value(i);
}

// Compares each row with the first, title rows included, and stops at the first difference. A file
// without rows counts as one business.
bool OperImport::oneBusiness(QWidget* progressOwner) const
{
    const int bsn = m_file.fieldIndex(u"id_business");
    for (qsizetype i = 0; i < m_file.rows.size(); ++i) {
        ShowProgress(progressOwner, int(i + 1), int(m_file.rows.size()), QStringLiteral("Проверка данных"));
        if (m_file.rows[i].value(bsn) != m_file.rows[0].value(bsn))
            return false;
    }
    return true;
}

// The file's columns marked with the target's extra parameters: a title row
// (id_Oper -1) names a column by OperNum and its title by WareName; the title
// matches "Бюджет|" + the parameter's trimmed name + "@" + its type, for the
// target's parameters whose column the file has.
QMap<int, OperImport::Param> OperImport::markColumns(int business) const
{
    // Indexed by parameter type, so type 1 with number 3 gives the column "Dig3". Index 0 is a
    // filler, and the range check on the type below keeps the index inside the array.
    static const char* const kPrefix[] = {"", "Dig", "Str", "Date"};
    QMap<QString, Param> titles;
    ClientDataSet dict;
    dict.setSource(ServerProviders());
    dict.setProviderName(QStringLiteral("dsExtDataDict"));
    dict.setParam(u"@id_business", business);
    dict.open();
    for (dict.first(); !dict.eof(); dict.next()) {
        const int type = int(dict.asInteger(u"Type"));
        if (type < 1 || type > 3)
            continue;
        const int number = int(dict.asInteger(u"NumPrm"));
        if (m_file.fieldIndex(QString::fromLatin1(kPrefix[type]) + QString::number(number)) < 0)
            continue;
        // Builds the key the title rows are matched by: a parameter "Вес" of type 1 and number 3
        // is stored as "Бюджет|Вес@1" -> {1, 3}. The type is part of the key, so equal names of
        // different types stay apart.
        titles.insert(
            QStringLiteral("Бюджет|%1@%2").arg(dict.asString(u"ParName").trimmed()).arg(type), {type, number});
    }
    QMap<int, Param> marks;
    for (const QVariantList& row : m_file.rows) {
        // Either id column may carry the -1 of a title row, because a remote file is keyed by
        // id_LC_Oper and may have no id_Oper.
        if (at(row, "id_Oper").toLongLong() != -1 && row.value(m_key).toLongLong() != -1)
            continue;
        const int column = m_file.fieldIndex(at(row, "OperNum").toString());
        const auto it = titles.constFind(at(row, "WareName").toString().trimmed());
        // The column comes from the file and the number from the target business, and they may
        // differ: a title row with "Dig5" and "Бюджет|Вес@1" sends column Dig5 to parameter 3. A
        // column whose title finds no match is not marked, so run does not import it.
        if (column >= 0 && it != titles.cend())
            marks.insert(column, *it);
    }
    return marks;
}

// Builds the arguments of DCh_Oper from an operation's first row. They are passed by position, so
// their order must stay in step with that server procedure.
QVariantList OperImport::operArgs(const QVariantList& row, int business, const QVariant& replicator, int key) const
{
    const auto set = [&](const char* id) { return !isNullish(at(row, id)); };
    // Prefers the full name and falls back to the short one; Null when both are empty.
    const auto name = [&](const char* full, const char* shortName) {
        const QString n = at(row, full).toString();
        return n.isEmpty() ? nullIfEmpty(at(row, shortName)) : QVariant(n);
    };
    // True when the row has no ware name. Then the price and sum travel with the operation itself;
    // otherwise they are Null here, and run sends them with the goods line.
    const bool goods = at(row, "WareName").toString().isEmpty();
    // SrcName and ReprName each serve several arguments, and the id that is filled decides which
    // one gets the name. With id_Warehouse set and id_Acc Null, SrcName goes out as the warehouse
    // and the account is Null.
    const QVariant src = at(row, "SrcName");
    const QVariant repr = at(row, "ReprName");
    return {business, at(row, "OperVid").toInt(), DM().id_User, nullIfEmpty(at(row, "DateCreate")),
        at(row, "Correct").toBool(), at(row, "OperTypeIn").toBool(), name("CurrencyOperName", "CurrencyOperShortName"),
        goods ? at(row, "PriceOper") : QVariant(), name("CurrencySysName", "CurrencySysShortName"),
        goods ? at(row, "SummSys") : QVariant(), set("id_Acc") ? src : QVariant(),
        set("id_Acc_Ext") ? repr : QVariant(), set("id_Warehouse") ? src : QVariant(),
        set("id_Warehouse_Ext") ? repr : QVariant(), set("id_Manufact") ? src : QVariant(),
        set("id_Manufact_Ext") ? repr : QVariant(), set("id_Repr") ? repr : QVariant(),
        m_remote ? QVariant(QString()) : nullIfEmpty(at(row, "ContrAgentName")), at(row, "Koeff").toInt(),
        nullIfEmpty(at(row, "FormalDistribName")), nullIfEmpty(at(row, "FuncDistribName")),
        nullIfEmpty(at(row, "Imp_PayBasic")), nullIfEmpty(at(row, "AccInv_PayAssignment")),
        nullIfEmpty(at(row, "OpComment")), nullIfEmpty(at(row, "Contract")),
        m_remote ? QVariant(QString()) : (set("id_Repr_Ex") ? repr : QVariant()), replicator, key};
}

// The first row of a key creates the operation and its extra parameters; that row and the
// following ones of the same key then add goods lines. Sorted keys -1, 7, 7, 9 give a skipped
// title row, operation 7 with up to two goods lines, then operation 9.
QList<QPair<int, int>> OperImport::run(int business, const QVariant& replicator, QWidget* progressOwner)
{
    const QMap<int, Param> marks = markColumns(business);
    const int mirror = m_file.fieldIndex(u"is_Mirr");
    QList<QPair<int, int>> created;
    // Must be opened before the first creating call and live until commit: the exceptions thrown
    // below leave this scope without committing.
    ServerTransaction tx([](const QString& member) { CallServer(member, {}); });
    // The new id of the current operation, carried from row to row so later goods lines attach to
    // it.
    int last = 0;
    qint64 lastKey = 0;
    for (qsizetype i = 0; i < m_file.rows.size(); ++i) {
        ShowProgress(progressOwner, int(i + 1), int(m_file.rows.size()), QStringLiteral("Импорт данных"));
        const QVariantList& row = m_file.rows[i];
        const qint64 key = row.value(m_key).toLongLong();
        // Leaves out title rows, rows without a key, and mirror halves.
        if (key <= 0 || row.value(mirror).toBool())
            continue;
        if (key != lastKey) {
            lastKey = key;
            const QVariant answer
                = CallServer(QStringLiteral("DCh_Oper"), operArgs(row, business, replicator, int(key)));
            last = answer.toInt();
            if (last == -1)
                throw UserError(QStringLiteral("Ошибка при импорте операций: операция %1 файла не создана").arg(key));
            // Zero or another negative answer is not an error: the operation is left out of the
            // result, and its remaining rows are passed over by the check before the goods call.
            if (last <= 0)
                continue;
            created.append({last, int(key)});
            // Extra parameters are read from the operation's first row; values in its later rows
            // are not looked at.
            for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
                const QVariant value = row.value(it.key());
                if (isNullish(value))
                    continue;
                // One of the three value arguments is filled, according to the type, and the other
                // two stay Null.
                const QVariant dig = it->type == 1 ? value : QVariant();
                const QVariant str = it->type == 2 ? QVariant(value.toString()) : QVariant();
                const QVariant date = it->type == 3 ? value : QVariant();
                if (CallServer(QStringLiteral("OP_OperExtDataEdit_v2"), {last, it->type, it->number, dig, str, date})
                        .toInt()
                    == -1)
                    throw UserError(QStringLiteral(
                        "Ошибка при импорте операций: дополнительный параметр операции %1 файла не записан")
                                        .arg(key));
            }
        }
        // A row without id_Goods, such as a money operation, adds no goods line.
        if (last <= 0 || isNullish(at(row, "id_Goods")))
            continue;
        const QVariant answer = CallServer(QStringLiteral("DCh_OperWare"),
            {last, nullIfEmpty(at(row, "CtgName")), nullIfEmpty(at(row, "WareName")),
                nullIfEmpty(at(row, "MeasureName")), at(row, "AmountOper").toDouble(), at(row, "PriceOper"),
                at(row, "SummSys")});
        if (answer.toInt() == -1)
            throw UserError(QStringLiteral("Ошибка при импорте данных: товар «%1» операции %2 файла не записан")
                                .arg(at(row, "WareName").toString())
                                .arg(key));
    }
    // Reached when no call was refused; until here nothing of the import is final.
    tx.commit();
    return created;
}

// The window frees itself when closed, so a pointer to it must not be used after that.
TOperImp::TOperImp()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("TOperImp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Импорт операций"));
    bsn = new TfBsnSelector(this);
    bsn->AllowDetach = false;
    edFile = new QLineEdit(this);
    btFile = new QPushButton(QStringLiteral("..."), this);
    cbReplicator = new QComboBox(this);
    btImport = new QPushButton(QStringLiteral("Импортировать"), this);
    btExit = new QPushButton(QStringLiteral("Выход"), this);
    mmNumbers = new QPlainTextEdit(this);
    mmNumbers->setReadOnly(true);

    auto* file = new QHBoxLayout;
    file->addWidget(edFile, 1);
    file->addWidget(btFile);
    auto* form = new QFormLayout;
    form->addRow(bsn);
    form->addRow(QStringLiteral("Файл"), file);
    form->addRow(QStringLiteral("Репликатор:"), cbReplicator);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btImport);
    buttons->addStretch();
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Номера операций"), this));
    layout->addWidget(mmNumbers, 1);
    layout->addLayout(buttons);

    connect(btFile, &QPushButton::clicked, this, [this] { chooseFile(); });
    // Loading the file and calling the server can throw, and an exception must not escape a Qt
    // slot, so these handlers run inside ActionGuard.
    connect(btImport, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { runImport(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(bsn, &TfBsnSelector::businessChosen, this, [this] { ActionGuard::run([this] { loadReplicators(); }); });
    resize(520, 420);
}

void TOperImp::chooseFile()
{
    const QStringList files = ExchangeFileDialogs::open(this, QStringLiteral("Файл для импорта"),
        QStringLiteral("Файлы экспорта системы учета (*.ads);;Все файлы (*)"), QStringLiteral("ads"), false);
    // Cancelling the dialog keeps the path already entered.
    if (!files.isEmpty())
        edFile->setText(files.first());
}

// The blank first item carries Null and becomes current by default, so an import without a choice
// passes no replicator. With no business chosen it is the sole item.
void TOperImp::loadReplicators()
{
    cbReplicator->clear();
    cbReplicator->addItem(QString(), QVariant());
    const int business = bsn->GetBsnID().toInt();
    if (business <= 0)
        return;
    ClientDataSet list;
    list.setSource(ServerProviders());
    list.setProviderName(QStringLiteral("dsRPList"));
    list.setParam(u"@id_Business", business);
    list.open();
    for (list.first(); !list.eof(); list.next())
        cbReplicator->addItem(list.asString(u"Name"), list.value(u"id_Replicator"));
}

// Both inputs are checked before the file is read, and the user confirms before anything is
// created. If loading or run throws, the path and the business stay filled in for another try.
void TOperImp::runImport()
{
    const QVariant business = bsn->GetBsnID();
    if (isNullish(business) || business.toInt() <= 0) {
        DialogService::error(QStringLiteral("Выберите бизнес"),
            QStringLiteral("Не выбран бизнес, в который надо импортировать операции."), this);
        bsn->setFocus();
        return;
    }
    if (edFile->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Выберите файл"), QStringLiteral("Не выбран файл данных."), this);
        edFile->setFocus();
        return;
    }
    OperImport file(edFile->text().trimmed());
    QList<QPair<int, int>> created;
    {
        ProgressScope progress(this);
        if (!file.oneBusiness(this)) {
            // The progress display is taken down before a dialog opens; the same is done ahead of
            // the confirmation below.
            HideProgress();
            DialogService::error(QStringLiteral("Импорт невозможен"),
                QStringLiteral("В списке присутствуют операции из разных бизнесов. Импорт невозможен."), this);
            return;
        }
        HideProgress();
        if (!DialogService::confirm(QStringLiteral("Подтвердите импорт"), QStringLiteral("Импортировать операции?"),
                false, QMessageBox::Question, this))
            return;
        // Cleared after the confirmation, so declining keeps the numbers of the previous import on
        // view.
        mmNumbers->clear();
        ProgressScope running(this);
        created = file.run(business.toInt(), cbReplicator->currentData(), this);
    }
    // An operation the file brought again unchanged is gone at commit, a changed
    // one waits as a revision of the first: only the new ones are listed.
    QList<QPair<int, int>> fresh;
    // Must be asked after run has committed, since the answer depends on what the commit did. A
    // Null answer drops the operation from the list, the count, the approval and the answer file
    // alike.
    for (const auto& pair : std::as_const(created))
        if (!isNullish(CallServer(QStringLiteral("OP_OperRowVersion"), {pair.first})))
            fresh << pair;
    created = fresh;
    QStringList numbers;
    for (const auto& [id, key] : created)
        numbers << QString::number(id);
    mmNumbers->setPlainText(numbers.join(u'\n'));
    // Emptying the path and the business makes a second click stop at the checks above instead of
    // importing the same file again.
    edFile->clear();
    bsn->SetBsnID(-1);
    DialogService::information(QStringLiteral("Импорт завершен"),
        QStringLiteral("Операции успешно импортированы. Всего %1 операций. Их номера приведены в списке")
            .arg(created.size()),
        this);
    if (created.isEmpty())
        return;
    // Operations of a local file are offered for approval here; for a remote file the sender is
    // told which ones arrived.
    if (!file.remote())
        approve(created);
    else
        saveAnswer(created);
}

// Takes the operations in the order of their file keys. If 12 needs stock that 15 brings, the
// first pass fails 12 and approves 15, and the second approves 12.
void TOperImp::approve(const QList<QPair<int, int>>& created)
{
    if (!DialogService::confirm(
            QString(), QStringLiteral("Завизировать операции???"), true, QMessageBox::Question, this))
        return;
    // An operation that takes stock an earlier one of the file brings is
    // approved on a second pass; what still fails is named at the end.
    ProgressScope progress(this);
    QList<int> waiting;
    for (const auto& [id, key] : created)
        waiting << id;
    QString reason;
    for (int pass = 0; pass < 2 && !waiting.isEmpty(); ++pass) {
        QList<int> failed;
        int n = 0;
        for (const int id : std::as_const(waiting)) {
            ShowProgress(this, ++n, int(waiting.size()), QStringLiteral("Визирование операций"));
            // Caught per operation, so one refusal does not stop the rest. The reason is
            // overwritten each time, so the final message quotes the last failure.
            try {
                CallServer(QStringLiteral("OP_OperSetCheckDate_v2"), {id, DM().id_User});
            } catch (const std::exception& e) {
                failed << id;
                reason = QString::fromUtf8(e.what());
            }
        }
        // The next pass retries just the failures; when there are none, the loop ends early.
        waiting = failed;
    }
    // Approvals already made stay in force; the message gives the number left and one reason.
    if (!waiting.isEmpty())
        throw UserError(QStringLiteral("Не завизировано операций: %1. %2").arg(waiting.size()).arg(reason));
}

// Writes one row per new operation: its id here, then its id_LC_Oper from the file, by which the
// sender can find its own operation. Declining or cancelling the save dialog writes nothing.
void TOperImp::saveAnswer(const QList<QPair<int, int>>& created)
{
    if (!DialogService::confirm(QStringLiteral("Сформировать отчет???"),
            QStringLiteral(
                "Сформировать ответ для удаленной системы? Этот отчет нужно загрузить в удаленную систему, "
                "приславшую данные, чтобы пометить операции как отправленные и не отправлять их в дальнейшем"),
            true, QMessageBox::Question, this))
        return;
    const QString path = ExchangeFileDialogs::save(this, QStringLiteral("Answer.adr"),
        QStringLiteral("Файлы отчета системы учета (*.adr);;Все файлы (*)"), QStringLiteral("adr"));
    if (path.isEmpty())
        return;
    DataPacket answer;
    answer.fields = AnswerFileFields();
    for (const auto& [id, key] : created)
        answer.rows.append(QVariantList{id, key});
    SaveExchangeFile(path, kAnswerFileKind, answer);
}

// Neither argument is used: the window has no parent, and the user picks the business in it.
TOperImp* ShowOperImp(QWidget*, const QVariant&)
{
    auto* w = new TOperImp;
    w->show();
    return w;
}

} // namespace qrt::client
