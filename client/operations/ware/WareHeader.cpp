/*
 * Resets and describes the header data set of a warehouse operation and styles the controls around
 * it. ResetCopiedHeader starts from a filled copy and overwrites chosen fields, with
 * SetCreatorToUser for the creator, so a field it does not name keeps the source's value.
 * DescribeWareChanges only reads the header and adds to the caller's list. The control helpers
 * touch no data.
 */
#include "WareHeader.h"

#include "ChangeLog.h"
#include "ClientDataSet.h"
#include "uDM.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

void SetCreatorToUser(ClientDataSet& header)
{
    // Without a data module both fields stay as they are, so a copied header then keeps its
    // source's creator.
    if (TDM* dm = TDM::instance()) {
        header.setValue(u"CreatorFIO", dm->FIO);
        header.setValue(u"id_UserCreator", dm->userId());
    }
}

void ResetCopiedHeader(ClientDataSet& header, const TOperParamz& params, int operVid)
{
    header.setValue(u"OperVid", operVid);
    header.setValue(u"Correct", params.IsCorrect);
    header.setValue(u"id_OperParent", params.id_OperParent);
    SetCreatorToUser(header);
    header.setValue(u"DateLocal", QVariant());
    header.setValue(u"OperState", 0);
    header.setValue(u"CheckDate", QVariant());
    header.setValue(u"HasViza", false);
    // OperNum is not reset above, so it still gives the source's number: 125 makes "Коррекция
    // операции №125". A plain copy keeps its comment.
    if (params.IsCorrect && !header.asString(u"OperNum").isEmpty())
        header.setValue(u"OpComment", QStringLiteral("Коррекция операции №") + header.asString(u"OperNum"));
}

void DescribeWareChanges(const ClientDataSet& header, bool linesChanged, bool withSum, QStringList& lines)
{
    struct Item {
        const char* field;
        const char* caption;
        bool detailed = true;
    };
    // Two tables, because the entry for changed lines and the optional sum go between them; the
    // order in each is the order of the log.
    static const Item before[]
        = {{"Correct", "Коррекция"}, {"SrcName", "Счет"}, {"ReprName", "Получатель"}, {"BusinessName", "Бизнес"}};
    static const Item after[] = {{"CurrencyOperShortName", "Валюта"}, {"CurrencyInvShortName", "Валюта себестоимости"},
        {"FormalDistribName", "Формальное распределение"}, {"FuncDistribName", "Функциональное распределение"},
        {"Koeff", "Суть операции", false}, {"Imp_PayBasic", "Основание платежа"},
        {"AccInv_PayAssignment", "Пл. поручение/Счет фактура"}, {"Contract", "Договор"},
        {"OpComment", "Комментарии", false}};
    const auto log = [&](const Item& item) {
        const QString field = QString::fromLatin1(item.field);
        // A field the header lacks is passed over, so headers with different fields can share the
        // tables.
        if (header.hasField(field))
            LogFieldChange(header, field, QString::fromUtf8(item.caption), lines, item.detailed);
    };
    for (const Item& item : before)
        log(item);
    if (linesChanged)
        lines << QStringLiteral("изменен список товаров");
    if (withSum)
        log({"PriceOper", "Сумма"});
    for (const Item& item : after)
        log(item);
}

// With no representative there is no counterparty to look for, so the answer is true even when
// ContrAgentName is empty.
bool ReprCounterpartyKnown(const ClientDataSet& h)
{
    return (h.isNull(u"id_Repr") && h.isNull(u"id_Repr_Ex")) || !h.asString(u"ContrAgentName").isEmpty();
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* PickerButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMaximumWidth(30);
    return b;
}

void MarkUnmatchedLabel(QLabel* label)
{
    // A palette and a font, not a style sheet: a style sheet makes the
    // window polish and paint through the slower sheet style.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
}

void PaintRequiredInput(QWidget* control, bool filled)
{
    static const QColor required(255, 255, 192);
    QPalette p = control->palette();
    // Both roles are set because edits paint their background with Base and buttons with Button;
    // filled takes the application's colours, so a control marked earlier returns to normal.
    p.setColor(QPalette::Base, filled ? QApplication::palette().color(QPalette::Base) : required);
    p.setColor(QPalette::Button, filled ? QApplication::palette().color(QPalette::Button) : required);
    control->setPalette(p);
}

} // namespace qrt::client
