/*
 * Opens, closes or cancels the operational day of one business. RefreshData asks the server for
 * the open day and derives the label, the date edit and the buttons from the answer; it runs at
 * the start, on a change of business and after a successful command. While the day is closed, the
 * date edit is kept from going before the last closed day. A successful opening also starts the
 * accruals of that business.
 */
#include "uOperDay.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uAPNOper.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString dayText(const QVariant& day)
{
    // A null day gives an invalid date and so an empty text.
    return day.toDate().toString(QStringLiteral("dd-MM-yyyy"));
}

// A change answered -1 was refused; the window stays as it was.
bool changed(const QVariant& answer)
{
    // Procedures that return nothing count as successful; only an explicit -1 is a refusal.
    return isNullish(answer) || answer.toInt() != -1;
}

} // namespace

TOperDay::TOperDay()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("OperDay"));
    setWindowTitle(QStringLiteral("Открытие/закрытие дня"));
    fBsnSelector = new TfBsnSelector(this);
    lbState = new QLabel(this);
    lbState->setObjectName(QStringLiteral("lbState"));
    deDate = new QDateEdit(QDate::currentDate(), this);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setCalendarPopup(true);
    deDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    btnOpen = new QPushButton(QStringLiteral("Открыть день"), this);
    btnClose = new QPushButton(QStringLiteral("Закрыть день"), this);
    btnCancel = new QPushButton(QStringLiteral("Отменить открытие"), this);
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnOpen, btnClose, btnCancel, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fBsnSelector);
    layout->addWidget(lbState);
    layout->addWidget(deDate);
    layout->addLayout(buttons);
    connect(
        fBsnSelector, &TfBsnSelector::businessChosen, this, [this] { ActionGuard::run([this] { RefreshData(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { openDay(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { closeDay(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { cancelDay(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A day before the last closed one picked in the calendar is not taken.
    connect(deDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // With the 10th as last closed day and the 11th accepted, picking the 8th jumps back to
        // the 11th, while the 10th itself passes. The setDate call fires this handler once more,
        // with a date it accepts, so it ends there.
        if (acceptsDate(d))
            m_accepted = d;
        else if (m_accepted.isValid())
            deDate->setDate(m_accepted);
    });
}

int TOperDay::business() const
{
    const QVariant id = fBsnSelector->GetBsnID();
    // No selection becomes -1, which RefreshData treats as no business.
    return isNullish(id) ? -1 : id.toInt();
}

bool TOperDay::acceptsDate(const QDate& day) const
{
    return isNullish(m_lastClosed) || day >= m_lastClosed.toDate();
}

void TOperDay::RefreshData()
{
    // Both are cleared before the server is asked, so a failed call cannot leave the days of the
    // previous business in force.
    m_openDay = nullValue();
    m_lastClosed = nullValue();
    const int bsn = business();
    if (bsn <= 0) {
        lbState->setText(QStringLiteral("Выберите бизнес"));
        for (QPushButton* b : {btnOpen, btnClose, btnCancel})
            b->setEnabled(false);
        deDate->setEnabled(false);
        return;
    }
    // Stays locked while a day is open; only the closed branch unlocks it, to choose the day to
    // open.
    deDate->setEnabled(false);
    m_openDay = CallServer(QStringLiteral("DD_DayGetProp"), {bsn});
    const bool open = !isNullish(m_openDay);
    if (open) {
        lbState->setText(QStringLiteral("День открыт. Текущий день ") + dayText(m_openDay));
    } else {
        deDate->setEnabled(true);
        lbState->setText(QStringLiteral("День закрыт"));
        m_lastClosed = CallServer(QStringLiteral("DD_MaxDay"), {bsn});
        // The date accepted for the previous business must not be restored for this one.
        m_accepted = QDate();
        if (!isNullish(m_lastClosed)) {
            // Proposes the day after the last closed one: the 10th gives the 11th. Without a
            // closed day, today is proposed.
            deDate->setDate(m_lastClosed.toDate().addDays(1));
            lbState->setText(QStringLiteral("День закрыт. Последний закрытый день ") + dayText(m_lastClosed));
        } else {
            deDate->setDate(QDate::currentDate());
        }
        // Set explicitly because setDate sends no dateChanged when the date is already the one
        // shown.
        m_accepted = deDate->date();
    }
    // Opening excludes closing and cancelling, so the buttons follow the one flag in opposite
    // ways.
    btnOpen->setEnabled(!open);
    btnClose->setEnabled(open);
    btnCancel->setEnabled(open);
}

void TOperDay::openDay()
{
    // Read once, so the day and the accruals concern the same business even if the selector
    // changes meanwhile.
    const int bsn = business();
    // The day is sent as midnight of the chosen date.
    if (!changed(CallServer(QStringLiteral("DD_DayOpen"), {bsn, dateTimeValue(deDate->date(), QTime(0, 0))})))
        return;
    // Refreshed before the accruals, whose modal window would otherwise stand over an outdated
    // state.
    RefreshData();
    RunAccrualGeneration(nullptr, -1, bsn);
}

void TOperDay::closeDay()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите закрытие дня"),
            QStringLiteral("Вы действительно хотите закрыть день?"), true, QMessageBox::Question, this))
        return;
    // After a refusal nothing is reread, since the day is still open.
    if (changed(CallServer(QStringLiteral("DD_DayClose"), {business()})))
        RefreshData();
}

void TOperDay::cancelDay()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите отмену"),
            QStringLiteral("Вы действительно хотите отменить открытие дня?"), true, QMessageBox::Question, this))
        return;
    if (changed(CallServer(QStringLiteral("DD_Cancel"), {business()})))
        RefreshData();
}

void ShowOperDay()
{
    TOperDay w;
    // Fills the labels and buttons before the window is shown; the constructor only builds them.
    w.RefreshData();
    ExecModal(w);
}

} // namespace qrt::client
