/*
 * Builds the tree window of a report in which payments hang under top-level sections. The
 * constructor first gives the shared dataset its calculated fields and the tree its columns, which
 * name those fields, then creates the actions and leaves the rest of the layout to the base class.
 * The section actions pass their result to the base class, which re-reads after a change. What the
 * user may do follows from the current row, judged by its parent, id_Cat and id_Oper.
 */
#include "uCust_DDD.h"

#include "ActionGuard.h"
#include "QrtValue.h"
#include "uCR_Cat.h"

#include <QAction>
#include <QToolBar>
#include <QTreeView>

namespace qrt::client {

namespace {

// A payment row of a section (a parent and a section id above 0).
bool inSection(const RecordRef& r)
{
    // Both tests are needed: a section itself has no PID, and a row may have a parent without
    // belonging to a section.
    return !isNullish(r.value(u"PID")) && r.asInteger(u"id_Cat") > 0;
}

} // namespace

TCust_DDD::TCust_DDD()
    : TCustReport(QStringLiteral("TCust_DDD"), QStringLiteral("Отчет по Кеде"))
{
    setObjectName(QStringLiteral("Cust_DDD"));
    // Null outside a section, so the footer, which is fed by SR_X, skips such rows while their own
    // cells still show SRub. SU_X does the same for dollars.
    cdsCRep.addCalculatedField(FieldDef{QStringLiteral("SR_X"), FieldType::Float},
        [](const RecordRef& r) { return inSection(r) ? r.value(u"SRub") : QVariant(); });
    cdsCRep.addCalculatedField(FieldDef{QStringLiteral("SU_X"), FieldType::Float},
        [](const RecordRef& r) { return inSection(r) ? r.value(u"S_USD") : QVariant(); });
    cdsCRep.addCalculatedField(FieldDef{QStringLiteral("X_DS"), FieldType::String, 255}, [](const RecordRef& r) {
        const QVariant d = r.value(u"DateCreate");
        return isNullish(d) ? QVariant() : QVariant(d.toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
    });
    tree->setDataColumns({{QString()}},
        {{QStringLiteral("LS"), QStringLiteral(" "), 0},
            {QStringLiteral("SRub"), QStringLiteral("Сумма, руб"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SR_X")},
            {QStringLiteral("X_DS"), QStringLiteral("Дата оплаты"), 0},
            {QStringLiteral("RateCB"), QStringLiteral("Курс ЦБ"), 0, true, QStringLiteral("0.0000")},
            {QStringLiteral("S_USD"), QStringLiteral("Сумма, $"), 0, true, QString::fromLatin1(kCustAmountFormat),
                QStringLiteral("SU_X")},
            {QStringLiteral("id_Oper"), QStringLiteral("№ операции"), 0},
            {QStringLiteral("id_Cat"), QStringLiteral("id_Cat"), 0, false},
            {QStringLiteral("XXX"), QStringLiteral("XXX"), 0, false},
            {QStringLiteral("ID"), QStringLiteral("ID"), 0, false},
            {QStringLiteral("PID"), QStringLiteral("PID"), 0, false}});

    aOpenOper = newAction("aOpenOper", QStringLiteral("Открыть операцию"), [this] { openOperation(); });
    aAddCat = newAction("aAddCat", QStringLiteral("Добавить раздел"), [this] {
        // Adding passes -1 where editing passes the row's id_Cat.
        int id = -1;
        afterEdit(EditCustRepCat(id, reportId()));
    });
    aEditCat = newAction("aEditCat", QStringLiteral("Редактировать раздел"), [this] {
        int id = int(valueAsInteger(tree->currentValue(QStringLiteral("id_Cat"))));
        afterEdit(EditCustRepCat(id, reportId()));
    });
    aDelCat = newAction("aDelCat", QStringLiteral("Удалить"), [this] { deleteSection(QStringLiteral("LS")); });
    ToolBar1->addActions({aAddCat, aEditCat, aDelCat});
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    tree->addMenuActions({aOpenOper, separator, aAddCat, aEditCat, aDelCat}, true);
    // Going through the action keeps its check: a disabled action ignores trigger, so a row
    // without id_Oper opens nothing.
    connect(tree->view(), &QTreeView::doubleClicked, this, [this] { aOpenOper->trigger(); });
    // Comes after setDataColumns because the stored layout is applied to existing columns.
    finishLayout();
    updateActions();
}

void TCust_DDD::updateActions()
{
    const QModelIndex node = tree->current();
    // Payments can carry an id_Cat above 0 too, so it is the missing parent that marks a section.
    const bool topSection
        = node.isValid() && !node.parent().isValid() && valueAsInteger(tree->value(node, QStringLiteral("id_Cat"))) > 0;
    aEditCat->setEnabled(topSection);
    aDelCat->setEnabled(topSection);
    aOpenOper->setEnabled(node.isValid() && !isNullish(tree->value(node, QStringLiteral("id_Oper"))));
    tree->updateMenu();
}

void ShowCust_DDD(int reportId)
{
    auto* w = new TCust_DDD;
    try {
        w->setReport(reportId);
        w->show();
    } catch (...) {
        delete w;
    }
}

} // namespace qrt::client
