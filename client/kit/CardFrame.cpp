#include "CardFrame.h"

#include "ActionGuard.h"
#include "AppErrorLog.h"
#include "ChangeLog.h"
#include "DialogService.h"
#include "ServerTrans.h"
#include "uDM.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

std::function<int(TCardDialog&)> g_execHook;

} // namespace

TCardFrame::TCardFrame(QWidget* parent)
    : QWidget(parent)
{
}

void TCardFrame::loadRecord(const QString& provider, const QString& paramName, const QVariant& id)
{
    m_id = isNullish(id) ? QVariant(-1) : id;
    m_record.close();
    if (TDM* dm = TDM::instance())
        m_record.setSource(&dm->caSource());
    m_record.setProviderName(provider);
    // A provider that declares no parameters still takes the list sent.
    const auto send = [this](const QString& name, const QVariant& value) {
        if (m_record.setParamIfExists(name, value))
            return;
        ProviderParam param;
        param.name = name;
        param.value = value;
        m_record.params().append(param);
    };
    send(paramName, m_id);
    for (const auto& [name, value] : std::as_const(m_extraParams))
        send(name, value);
    m_record.open();
    if (isNew()) {
        m_record.emptyDataSet();
        m_record.append();
        initNew();
        m_record.post();
    }
}

void TCardFrame::setRecordParam(const QString& name, const QVariant& value)
{
    m_extraParams.append({name, value});
}

void TCardFrame::editRecord()
{
    if (m_record.state() != DataSetState::Edit && m_record.state() != DataSetState::Insert)
        m_record.edit();
}

void TCardFrame::postRecord()
{
    editRecord();
    updateRecord();
    m_record.post();
}

bool TCardFrame::confirmCard()
{
    if (!checkInput())
        return false;
    postRecord();
    if (isNew())
        return true;
    QStringList lines;
    describeChanges(lines);
    return ConfirmChanges(lines, this);
}

bool SaveInServerTrans(QWidget* owner, const std::function<void()>& writes)
{
    WaitCursor wait;
    try {
        RunInServerTrans(DM().rsCA(), writes);
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        DialogService::error(QStringLiteral("Ошибка сохранения"), ErrorDisplayText(e), owner);
        return false;
    }
}

bool TCardFrame::saveCard()
{
    QVariant id;
    const bool saved = SaveInServerTrans(this, [&] {
        postRecord();
        id = writeToServer();
    });
    if (saved) {
        m_id = id;
        savedToServer();
    }
    return saved;
}

bool TCardFrame::inputMissing(QWidget* control, const QString& text)
{
    DialogService::error(QStringLiteral("Введены не все данные"), text, this);
    if (control)
        control->setFocus();
    return false;
}

TCardDialog::TCardDialog(TCardFrame* card, QWidget* parent)
    : QDialog(parent)
    , m_card(card)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCardDialog::okClick()
{
    if (m_card->confirmCard() && m_card->saveCard())
        accept();
}

bool TCardDialog::run()
{
    const int result = g_execHook ? g_execHook(*this) : exec();
    return result == QDialog::Accepted;
}

void TCardDialog::setExecHook(std::function<int(TCardDialog&)> hook)
{
    g_execHook = std::move(hook);
}

} // namespace qrt::client
