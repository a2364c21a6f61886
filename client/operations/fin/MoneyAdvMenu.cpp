#include "MoneyAdvMenu.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "OperEditorWindow.h"
#include "ServerAccess.h"
#include "uFormApi_Oper.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace qrt::client {

namespace {

// A fresh record on the window's saved operation.
TOperParamz fromSaved(TOperEditorWindow& w)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = w.GetID_Oper();
    p.IsCopy = true;
    return p;
}

} // namespace

QPushButton* AddMoneyAdvMenu(TOperEditorWindow& w, QHBoxLayout* row, int menuRight, bool withPay)
{
    if (!Server().hasRight(menuRight, QVariant()))
        return nullptr;
    auto* button = new QPushButton(QStringLiteral("Доп. функции"), &w);
    button->setObjectName(QStringLiteral("btnAdvMenu"));
    button->setAutoDefault(false);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("pmAdv"));
    QAction* advCopy = menu->addAction(QStringLiteral("Копировать"));
    advCopy->setObjectName(QStringLiteral("advCopy"));
    QAction* advOff = menu->addAction(QStringLiteral("Зачесть сумму тем днем"));
    advOff->setObjectName(QStringLiteral("advOff"));
    QAction* advPay = nullptr;
    if (withPay) {
        advPay = menu->addAction(QStringLiteral("Оплатить"));
        advPay->setObjectName(QStringLiteral("advPay"));
    }
    QObject::connect(menu, &QMenu::aboutToShow, &w, [&w, advCopy, advOff, advPay] {
        const bool saved = w.GetID_Oper() > 0;
        advCopy->setEnabled(saved);
        advOff->setEnabled(saved);
        if (!advPay)
            return;
        advPay->setEnabled(saved);
        const ClientDataSet* h = w.GetOperCDS();
        advPay->setText(saved && h
                ? QStringLiteral("Создать платеж, %1 %2")
                      .arg(QString::number(h->asFloat(u"PriceOper"), 'f', 2), h->asString(u"CurrencyOperShortName"))
                : QStringLiteral("Оплатить"));
    });
    QObject::connect(advCopy, &QAction::triggered, &w, [&w] {
        ActionGuard::run([&w] {
            CopyOper(*w.GetOperCDS());
            w.close();
        });
    });
    QObject::connect(advOff, &QAction::triggered, &w, [&w] {
        ActionGuard::run([&w] {
            TOperParamz p = fromSaved(w);
            p.IsReDate = true;
            ShowOperOffset(&w, p);
        });
    });
    if (advPay) {
        QObject::connect(advPay, &QAction::triggered, &w, [&w] {
            ActionGuard::run([&w] {
                const ClientDataSet& h = *w.GetOperCDS();
                TOperParamz p = fromSaved(w);
                p.IsPay = true;
                p.PayCurrency = h.value(u"Id_CurrencyOper");
                p.PaySumm = h.value(u"PriceOper");
                p.PayTypeIn = !h.asBoolean(u"OperTypeIn");
                ShowOperFin(&w, p);
            });
        });
    }
    button->setMenu(menu);
    row->insertWidget(row->count() - 2, button);
    return button;
}

} // namespace qrt::client
