/*
 * Loads archive export files back into the server's archive. ShowArcImp collects paths in a modal
 * window and passes them to ImportArchiveFiles, which reads one file after another and walks its
 * rows. An operation may span several adjacent rows, one for each goods line: a changed id_Oper
 * sends the operation through ImportArcOper, and a row with goods then goes through
 * ImportArcOperWare. Both fill a record, pack it and call the server, and an error from either
 * ends the whole run.
 */
#include "uArcImp.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExchangeFile.h"
#include "ExecModal.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "uMeCrpt.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace qrt::client {

namespace {

// The order must match the targets array in ImportArcOper, which is paired with this list by
// position. A new column goes at the same place in both: the static_assert there compares only the
// lengths, so a swapped pair would compile and fill the wrong members.
const char* const kOperFields[] = {"id_OperParent", "id_Arc", "id_Oper", "DateCreate", "RealDataCreate", "id_LC_Oper",
    "OperVid", "id_Replicator", "id_UserCreator", "id_business", "DateLocal", "Correct", "OperTypeIn",
    "Id_CurrencyOper", "RateOper", "Id_CurrencySys", "RateSys", "id_Acc", "id_Warehouse", "id_Manufact", "id_Repr",
    "id_ContrAgent_ex", "id_Acc_Ext", "id_Warehouse_Ext", "id_Manufact_Ext", "id_FormalDistrib", "id_FuncDistrib",
    "id_UserChecker", "CheckDate", "Koeff", "Id_CurrencyInv", "RateInv", "OrdNum", "RateMain", "VatIn", "AutoGen"};

// The lookup by name leaves the order of the file's columns free. A missing column raises an error
// that names it instead of passing as null.
QVariant field(const DataPacket& file, const QVariantList& row, const QString& name)
{
    const int i = file.fieldIndex(name);
    if (i < 0)
        throw UserError(QStringLiteral("В файле архива нет столбца %1").arg(name));
    return row.value(i);
}

QVariant field(const DataPacket& file, const QVariantList& row, const char* name)
{
    return field(file, row, QString::fromLatin1(name));
}

qint32 int32(const QVariant& v)
{
    return isNullish(v) ? 0 : qint32(v.toLongLong());
}

QList<ExchangeColumn> requiredColumns()
{
    const auto I = FieldType::Integer;
    const auto F = FieldType::Float;
    const auto S = FieldType::String;
    const auto B = FieldType::Boolean;
    const auto DT = FieldType::DateTime;
    QList<ExchangeColumn> c;
    const auto add = [&](const QString& name, FieldType type) { c.append({name, {type}}); };
    for (const char* f : kOperFields) {
        // The type follows from the name: four names are dates, four are flags, one starting with
        // "Rate" is a float and the rest are integers, so RateOper gives Float and id_Acc gives
        // Integer. A new entry of kOperFields that fits none of these needs its own case.
        const QString name = QString::fromLatin1(f);
        const bool date = name == QLatin1String("DateCreate") || name == QLatin1String("RealDataCreate")
            || name == QLatin1String("DateLocal") || name == QLatin1String("CheckDate");
        const bool flag = name == QLatin1String("Correct") || name == QLatin1String("OperTypeIn")
            || name == QLatin1String("VatIn") || name == QLatin1String("AutoGen");
        add(name, date ? DT : flag ? B : name.startsWith(QLatin1String("Rate")) ? F : I);
    }
    for (int i = 1; i <= 15; ++i) {
        add(QStringLiteral("Dig%1").arg(i), F);
        add(QStringLiteral("Str%1").arg(i), S);
    }
    for (const char* f : {"PriceOper", "SummSys", "AmountOper", "PriceInv"})
        add(QString::fromLatin1(f), F);
    for (const char* f : {"id_Goods", "id_OperWare", "id_Measure"})
        add(QString::fromLatin1(f), I);
    for (const char* f : {"Imp_PayBasic", "AccInv_PayAssignment", "Contract", "OpComment"})
        add(QString::fromLatin1(f), S);
    return c;
}

} // namespace

const QList<ExchangeColumn>& ArchiveFileRequired()
{
    static const QList<ExchangeColumn> columns = requiredColumns();
    return columns;
}

int ImportArcOper(const DataPacket& file, const QVariantList& row)
{
    V_Arc_OP_Oper r;
    QVariant* const targets[] = {&r.id_OperParent, &r.id_Arc, &r.id_Oper, &r.DateCreate, &r.RealDataCreate,
        &r.id_LC_Oper, &r.OperVid, &r.id_Replicator, &r.id_UserCreator, &r.id_business, &r.DateLocal, &r.Correct,
        &r.OperTypeIn, &r.Id_CurrencyOper, &r.RateOper, &r.Id_CurrencySys, &r.RateSys, &r.id_Acc, &r.id_Warehouse,
        &r.id_Manufact, &r.id_Repr, &r.id_ContrAgent_ex, &r.id_Acc_Ext, &r.id_Warehouse_Ext, &r.id_Manufact_Ext,
        &r.id_FormalDistrib, &r.id_FuncDistrib, &r.id_UserChecker, &r.CheckDate, &r.Koeff, &r.Id_CurrencyInv,
        &r.RateInv, &r.OrdNum, &r.RateMain, &r.VatIn, &r.AutoGen};
    static_assert(std::size(targets) == std::size(kOperFields));
    for (size_t i = 0; i < std::size(kOperFields); ++i) {
        const QVariant v = field(file, row, kOperFields[i]);
        *targets[i] = isNullish(v) ? nullValue() : v;
    }
    // An operation with goods gets no price or sum of its own, because ImportArcOperWare sends
    // them with the goods lines. Without goods, the row's PriceOper and SummSys become the
    // operation's own. The row passed in decides, and ImportArchiveFiles passes the first one of
    // the operation.
    const bool goods = !isNullish(field(file, row, "id_Goods"));
    r.PriceFinOper = goods ? nullValue() : field(file, row, "PriceOper");
    r.SummSysFin = goods ? nullValue() : field(file, row, "SummSys");
    for (int i = 0; i < 15; ++i) {
        const QVariant dig = field(file, row, QStringLiteral("Dig%1").arg(i + 1));
        r.Dig[i] = isNullish(dig) ? nullValue() : dig;
        // Strings are cut to 100 characters, and a null one becomes empty, whereas a null number
        // stays null.
        r.Str[i] = field(file, row, QStringLiteral("Str%1").arg(i + 1)).toString().left(100);
    }
    for (QVariant* v : {&r.PriceFinOper, &r.SummSysFin})
        if (isNullish(*v))
            *v = nullValue();
    const QByteArray packed = PackArcOper(r);
    return CallServer(QStringLiteral("Arc_OP_OperAdd"),
        {packed, field(file, row, "Imp_PayBasic"), field(file, row, "AccInv_PayAssignment"),
            field(file, row, "Contract"), field(file, row, "OpComment")})
        .toInt();
}

void ImportArcOperWare(const DataPacket& file, const QVariantList& row)
{
    V_Arc_OP_Oper_Ware r;
    // Null ids are sent as 0, while the amounts below keep their nulls, so a missing amount stays
    // distinct from zero.
    r.id_OperWare = int32(field(file, row, "id_OperWare"));
    r.id_Oper = int32(field(file, row, "id_Oper"));
    r.id_Measure = int32(field(file, row, "id_Measure"));
    r.id_Goods = int32(field(file, row, "id_Goods"));
    const std::pair<QVariant*, const char*> amounts[] = {
        {&r.AmountOper, "AmountOper"}, {&r.PriceOper, "PriceOper"}, {&r.PriceInv, "PriceInv"}, {&r.SummSys, "SummSys"}};
    for (const auto& [target, name] : amounts) {
        const QVariant v = field(file, row, name);
        *target = isNullish(v) ? nullValue() : v;
    }
    if (CallServer(QStringLiteral("Arc_OP_OperWareAdd"), {PackArcOperWare(r)}).toInt() <= 0)
        throw UserError(QStringLiteral("Ошибка при импорте операций"));
}

void ImportArchiveFiles(const QStringList& files, QWidget* progressOwner)
{
    ProgressScope progress(progressOwner);
    try {
        for (qsizetype f = 0; f < files.size(); ++f) {
            const DataPacket file = LoadExchangeFile(files[f], kArchiveFileKind, ArchiveFileRequired());
            const int oper = file.fieldIndex(u"id_Oper");
            const int goods = file.fieldIndex(u"id_Goods");
            QVariant previous;
            int answer = 0;
            for (qsizetype i = 0; i < file.rows.size(); ++i) {
                ShowProgress(progressOwner, int(i + 1), int(file.rows.size()), QStringLiteral("Импорт данных"),
                    int(f + 1), int(files.size()));
                const QVariantList& row = file.rows[i];
                // Only the previous id is remembered, so the rows of an operation must be
                // adjacent. Ids 7, 7, 9 send operations at the first and third rows, but 7, 9, 7
                // would send operation 7 twice. Testing i covers a first row whose id is as empty
                // as previous.
                if (i == 0 || row.value(oper) != previous) {
                    previous = row.value(oper);
                    answer = ImportArcOper(file, row);
                    // This answer has its own message and must be tested before the general check,
                    // which would catch it too.
                    if (answer == -13)
                        throw UserError(QStringLiteral("Попытка повторно импортировать операцию"));
                    if (answer < 1)
                        throw UserError(QStringLiteral("Ошибка при импорте операций"));
                }
                if (answer > 0 && !isNullish(row.value(goods)))
                    ImportArcOperWare(file, row);
            }
        }
    } catch (const UserError& e) {
        // UserError is caught first so that its text() follows the prefix. Operations sent before
        // the error are not taken back here.
        throw UserError(QStringLiteral("При импорте архива операций произошла ошибка ") + e.text());
    } catch (const std::exception& e) {
        throw UserError(QStringLiteral("При импорте архива операций произошла ошибка ") + QString::fromUtf8(e.what()));
    }
}

TArcImp::TArcImp(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TArcImp"));
    setWindowTitle(QStringLiteral("Импорт архива операций"));
    auto* bar = new QToolBar(this);
    aOpen = bar->addAction(QStringLiteral("Открыть"));
    aDelete = bar->addAction(QStringLiteral("Удалить"));
    lbFiles = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(lbFiles, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(aOpen, &QAction::triggered, this, [this] {
        addFiles(ExchangeFileDialogs::open(this, QString(),
            QStringLiteral("Файлы экспорта архива операций (*.aex);;Все файлы (*)"), QStringLiteral("aex"), true));
    });
    connect(aDelete, &QAction::triggered, this, [this] { removeCurrent(); });
    connect(lbFiles, &QListWidget::currentRowChanged, this, [this] { updateActions(); });
    resize(520, 320);
    // No row change has been signalled yet, so the initial state of the delete action is set
    // directly.
    updateActions();
}

QStringList TArcImp::files() const
{
    QStringList out;
    // The item text is the path itself, and the paths are kept nowhere else.
    for (int i = 0; i < lbFiles->count(); ++i)
        out << lbFiles->item(i)->text();
    return out;
}

void TArcImp::addFiles(const QStringList& files)
{
    lbFiles->addItems(files);
    updateActions();
}

void TArcImp::removeCurrent()
{
    const int row = lbFiles->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it must be deleted here. The selection then
    // stays at the same position or moves to the new last row: removing row 2 of three files
    // selects row 1.
    delete lbFiles->takeItem(row);
    if (lbFiles->count() > 0)
        lbFiles->setCurrentRow(std::min(row, lbFiles->count() - 1));
    updateActions();
}

void TArcImp::updateActions()
{
    aDelete->setEnabled(lbFiles->currentRow() >= 0);
}

void ShowArcImp(QWidget* owner)
{
    TArcImp dialog(owner);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // An exception from the import skips the completion message below.
    ImportArchiveFiles(dialog.files(), owner);
    DialogService::information(QString(), QStringLiteral("Импорт завершен"), owner);
}

} // namespace qrt::client
