/*
 * Creates many goods items in one category from a list of names, one to a line, all with the same
 * unit of measure. CreateWares first validates the input and asks for confirmation, then runs
 * createLines inside one server transaction and turns exceptions into a message and a false
 * result. The id of the first item created is kept for the caller, and -1 means there is none.
 */
#include "uWareMemo.h"

#include "AppErrorLog.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "PrgForm.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "WindowHost.h"
#include "uDM.h"
#include "uMeasureSelector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kMissing = QStringLiteral("Введены не все данные");

} // namespace

TWareMemo::TWareMemo(int business, int category, QWidget* owner)
    : QDialog(owner)
    , m_business(business)
    , m_category(category)
{
    setObjectName(QStringLiteral("WareMemo"));
    setWindowTitle(QStringLiteral("Список товаров"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    edMes = new QLineEdit(this);
    edMes->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("..."));
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(new QLabel(QStringLiteral("Единица измерения"), this));
    measureRow->addWidget(edMes, 1);
    measureRow->addWidget(SpeedButton1);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        if (CreateWares())
            accept();
    });
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(measureRow);
    layout->addWidget(buttons.box);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { ChooseMeasure(); }); });
}

QStringList TWareMemo::memoLines() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // A final line break would otherwise yield an extra empty line: "A", a blank line and "B" with
    // a closing break split into four parts, and three remain. Blank lines in the middle are kept.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

void TWareMemo::ChooseMeasure()
{
    // Zero means no measure has been chosen yet, and it is passed as Null so that the picker is
    // not asked to look for an id of 0.
    QVariant id = m_measure > 0 ? QVariant(m_measure) : QVariant();
    QString name = edMes->text();
    if (!SelectMeasure(m_business, id, name))
        return;
    m_measure = id.toInt();
    edMes->setText(name);
}

bool TWareMemo::checkInput()
{
    if (edMes->isEnabled() && edMes->text().trimmed().isEmpty()) {
        DialogService::error(kMissing, QStringLiteral("Не выбрана единица измерения"), this);
        edMes->setFocus();
        return false;
    }
    const QStringList lines = memoLines();
    if (lines.isEmpty()) {
        DialogService::error(kMissing, QStringLiteral("Не введены названия товаров"), this);
        Memo1->setFocus();
        return false;
    }
    // The category name comes back in the third argument, which is sent empty, and is used only in
    // the question below.
    const QString ctgName
        = CallServerFull(QStringLiteral("CtgByID"), {0, m_category, QVariant()}).args.value(2).toString();
    return DialogService::confirm(QStringLiteral("Подтвердите оптовое создание товаров"),
        QStringLiteral("Добавить %1 товаров в категорию %2?").arg(lines.size()).arg(ctgName), true,
        QMessageBox::Question, this);
}

bool TWareMemo::CreateWares()
{
    // The checks and the question come before the transaction starts, so none is held open while
    // the user is deciding.
    if (!checkInput())
        return false;
    m_firstId = -1;
    WaitCursor wait;
    try {
        RunInServerTrans(DM().rsCA(), [this] { createLines(); });
    } catch (const SilentAbort&) {
        // An exception may arrive after some items were added, so the id recorded for the first of
        // them is discarded. This kind of abort ends without a message, while the handler below
        // shows one.
        m_firstId = -1;
        return false;
    } catch (const std::exception& e) {
        m_firstId = -1;
        DialogService::error(QStringLiteral("Ошибка сохранения"), ErrorDisplayText(e), this);
        return false;
    }
    return true;
}

// Each new name once in the category; a taken name is skipped, a refused
// one stops the whole run.
void TWareMemo::createLines()
{
    // Trimming the whole memo first removes blank lines at both ends, so they do not count towards
    // the progress total. The text in the dialog changes too, and stays trimmed if the run fails.
    Memo1->setPlainText(Memo1->toPlainText().trimmed());
    const QStringList lines = memoLines();
    // Category -13 stands for none and goes to the server as Null, in both the name check and the
    // add.
    const QVariant category = m_category == -13 ? QVariant() : QVariant(m_category);
    ProgressScope progress(this);
    for (int i = 0; i < lines.size(); ++i) {
        ShowProgress(this, i + 1, int(lines.size()), QStringLiteral("Создание товаров..."));
        const QString name = lines[i].trimmed();
        if (name.isEmpty())
            continue;
        // The name is checked right before its own add rather than in advance, because an earlier
        // line of the same run may have just used it. Any answer but 1 skips the line.
        if (CallServer(QStringLiteral("UN_Check_Ware"), {0, category, name, QVariant()}).toInt() != 1)
            continue;
        const QVariant id = CallServer(QStringLiteral("WareAdd"),
            {0, category, name, QVariant(), QVariant(), false, m_measure, QVariant(), QVariant(), QVariant(),
                QVariant(), QVariant(), QVariant()});
        // The throw leaves the loop and the transaction body, so the remaining lines are not tried
        // and CreateWares shows the text.
        if (id.toInt() == -1)
            throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
        // Only the first success is recorded: if the first name is skipped and the next two get
        // ids 51 and 52, the result is 51.
        if (m_firstId == -1)
            m_firstId = id.toInt();
    }
}

int TWareMemo::run()
{
    return ExecModal(*this);
}

bool BulkCreateWares(int business, int category, int& firstId)
{
    DM().CheckRight(Right::RefData);
    TWareMemo dlg(business, category, WindowHost::mainWindow());
    if (dlg.run() != QDialog::Accepted)
        return false;
    // After a cancel the caller's firstId is left untouched.
    firstId = dlg.firstId();
    return true;
}

} // namespace qrt::client
