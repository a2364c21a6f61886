/*
 * Adds a print button and a menu of extra functions to an operation editor's button row. The
 * handlers refer to the editor and use it as the connection's context, so they end with it. Menu
 * items are enabled and captioned each time the menu is about to open, because the operation may
 * have been saved, approved or reloaded since. Offsetting and paying both start from a copy
 * request on the saved operation, set what is special to them and open another editor.
 */
#include "MoneyAdvMenu.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "OperEditorWindow.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "ValueFormats.h"
#include "WindowCatalogue.h"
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
    // Together with id_Oper this makes the saved operation the source: ApplyCopyRequest moves the
    // id to id_OperSrc and clears ReadOnly.
    p.IsCopy = true;
    return p;
}

QAction* addAdv(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

bool positive(const ClientDataSet* h, QStringView field)
{
    // The order matters: the field is read only once the data set is known to exist, be open and
    // hold a row.
    return h && h->isActive() && !h->isEmpty() && h->asInteger(field) > 0;
}

// "Снять визу": asked, then removed on the server; the window reloads the
// operation and stays open.
void removeVisa(TOperEditorWindow& w)
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите снятие визирования"), QStringLiteral("Снять визирование?"),
            true, QMessageBox::Warning, &w))
        return;
    // The server answers 1 on success. With another answer the message is shown and the editor
    // stays as it was, without a reload.
    if (CallServer(QStringLiteral("OP_OperDelCheckDate_v2"), {w.GetID_Oper()}).toInt() != 1) {
        DialogService::ask({QMessageBox::Critical, QStringLiteral("Произошла ошибка при снятии визирования"),
                               QStringLiteral("Ошибка при снятии визирования"), QMessageBox::Yes | QMessageBox::No},
            &w);
        return;
    }
    // Works on a copy of the window's parameters, with ReadOnly cleared so that the reloaded
    // operation can be edited once its visa is gone.
    TOperParamz p = w.params();
    p.ReadOnly = false;
    w.Initialize(w.owner(), p);
}

} // namespace

QPushButton* AddOperPrintButton(
    TOperEditorWindow& w, QHBoxLayout* row, const QList<OperPrintItem>& items, ClientDataSet* lines)
{
    auto* button = new QPushButton(QStringLiteral("Распечатать"), &w);
    button->setObjectName(QStringLiteral("sbDocForm"));
    button->setAutoDefault(false);
    button->setVisible(!w.params().IsDelete && Server().hasRight(Right::Documents, QVariant()));
    // Set once, when the button is built; the print function below looks the service up again at
    // the click.
    button->setEnabled(bool(Catalogue().services.showOperDocument));
    // The window is held by reference and lines as a plain pointer, so the lines data set must
    // live as long as the button can be clicked.
    const auto print = [&w, lines](const QString& document) {
        ActionGuard::run([&w, lines, document] {
            const auto& show = Catalogue().services.showOperDocument;
            if (!show)
                return;
            // Comes before the data set is passed on, so that the document is given the header
            // after the controls have been stored.
            w.frame()->StoreControls();
            show(&w, document, w.GetID_Oper(), w.params().is_Mirr, w.GetOperCDS(), lines);
        });
    };
    // A single document prints straight from the button; otherwise the button opens a menu. The
    // document's name serves both as the action's object name and as the argument for printing.
    if (items.size() == 1) {
        const QString document = items.first().document;
        QObject::connect(button, &QPushButton::clicked, &w, [print, document] { print(document); });
    } else {
        auto* menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("PopupMenu1"));
        for (const OperPrintItem& item : items) {
            QAction* a = menu->addAction(item.caption);
            a->setObjectName(item.document);
            QObject::connect(a, &QAction::triggered, &w, [print, document = item.document] { print(document); });
        }
        button->setMenu(menu);
    }
    // Goes in front of the row's last two entries. With 5 entries the index is 3; a menu button
    // added afterwards finds 6 and goes to 4, right after this one.
    row->insertWidget(row->count() - 2, button);
    return button;
}

QPushButton* AddMoneyAdvMenu(TOperEditorWindow& w, QHBoxLayout* row, int menuRight, bool withPay)
{
    // Without the right nothing is added to the row and the result is null, which the caller has
    // to expect.
    if (!Server().hasRight(menuRight, QVariant()))
        return nullptr;
    auto* button = new QPushButton(QStringLiteral("Доп. функции"), &w);
    button->setObjectName(QStringLiteral("btnAdvMenu"));
    button->setAutoDefault(false);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("pmAdv"));
    QAction* advMark = addAdv(menu, "advMark", QStringLiteral("Пометить"));
    QAction* advUnViza = addAdv(menu, "advUnViza", QStringLiteral("Снять визу"));
    QAction* advCopy = addAdv(menu, "advCopy", QStringLiteral("Копировать"));
    QAction* advOff = addAdv(menu, "advOff", QStringLiteral("Зачесть сумму тем днем"));
    // Stays null when payment is not wanted; the code below tests it before each use.
    QAction* advPay = withPay ? addAdv(menu, "advPay", QStringLiteral("Оплатить")) : nullptr;
    QAction* advAPGen = addAdv(menu, "advAPGen", QStringLiteral("Генерировать"));
    QAction* advBalance = addAdv(menu, "advBalance", QStringLiteral("Взаиморасчеты с контрагентом"));
    QAction* advCard = addAdv(menu, "advCard", QStringLiteral("Карточка счета"));
    const auto settle = [&w, advMark, advUnViza, advCopy, advOff, advAPGen, advBalance, advCard] {
        const bool saved = w.GetID_Oper() > 0;
        const ClientDataSet* h = w.GetOperCDS();
        const bool loaded = h && h->isActive() && !h->isEmpty();
        // An operation is marked when OperState is -1. The field is looked for first, since not
        // every editor's header needs to have it.
        const bool marked = loaded && h->hasField(u"OperState") && h->asInteger(u"OperState") == -1;
        advMark->setText(marked ? QStringLiteral("Снять метку") : QStringLiteral("Пометить"));
        // isHidden() asks whether the visa button itself was hidden, whereas isVisible() would
        // also be false while the window is not shown.
        advMark->setEnabled(!w.btnVisa->isHidden() && !w.isReadOnly());
        // A visa can be removed only from a loaded operation that has a CheckDate and is not
        // blocked.
        advUnViza->setEnabled(loaded && !(h->hasField(u"Blocked") && h->asBoolean(u"Blocked"))
            && h->hasField(u"CheckDate") && !h->isNull(u"CheckDate"));
        advCopy->setEnabled(saved);
        advOff->setEnabled(saved);
        // Windows of later subsystems, offered once they are there.
        advAPGen->setEnabled(bool(Catalogue().services.runOperGeneration));
        const bool reports = bool(Catalogue().services.showReport);
        advBalance->setEnabled(reports && positive(h, u"id_ContrAgent"));
        advCard->setEnabled(reports && positive(h, u"id_Acc"));
    };
    // settle is captured by value, as it is a local of this function and the menu opens long after
    // the function has returned.
    QObject::connect(menu, &QMenu::aboutToShow, &w, [&w, settle, advPay] {
        settle();
        const bool saved = w.GetID_Oper() > 0;
        if (!advPay)
            return;
        advPay->setEnabled(saved);
        const ClientDataSet* h = w.GetOperCDS();
        // The caption names the sum and currency that the payment will take over, from the same
        // PriceOper field that the handler below reads.
        advPay->setText(saved && h
                ? QStringLiteral("Создать платеж, %1 %2")
                      .arg(FormatSum(h->asFloat(u"PriceOper")), h->asString(u"CurrencyOperShortName"))
                : QStringLiteral("Оплатить"));
    });
    QObject::connect(advMark, &QAction::triggered, &w, [&w] { w.markClicked(); });
    QObject::connect(advUnViza, &QAction::triggered, &w, [&w] { ActionGuard::run([&w] { removeVisa(w); }); });
    QObject::connect(advAPGen, &QAction::triggered, &w, [&w] {
        ActionGuard::run([&w] {
            // The menu enables this item by the service alone, so an unsaved operation, id -1, is
            // refused here.
            if (w.GetID_Oper() == -1)
                throw UserError(QStringLiteral("Операция не сохранена. Генерация невозможна!"));
            if (const auto& run = Catalogue().services.runOperGeneration)
                run(&w, w.GetID_Oper());
        });
    });
    QObject::connect(
        advBalance, &QAction::triggered, &w, [&w] { ActionGuard::run([&w] { ShowOperCABalance(*w.GetOperCDS()); }); });
    QObject::connect(
        advCard, &QAction::triggered, &w, [&w] { ActionGuard::run([&w] { ShowOperAccCard(*w.GetOperCDS()); }); });
    QObject::connect(advCopy, &QAction::triggered, &w, [&w] {
        ActionGuard::run([&w] {
            // The editor closes only after CopyOper has returned; if it throws, the close is
            // skipped and the window stays open.
            CopyOper(*w.GetOperCDS());
            w.close();
        });
    });
    QObject::connect(advOff, &QAction::triggered, &w, [&w] {
        ActionGuard::run([&w] {
            TOperParamz p = fromSaved(w);
            // Makes the copy move to the source operation's day after it is saved.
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
                // The payment runs opposite to the operation: OperTypeIn true gives PayTypeIn
                // false, and the other way round.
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
