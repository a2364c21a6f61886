/*
 * Builds a dialog that edits a server address and a set of option switches, and hands the edited
 * values back without storing them. The constructor copies the configuration and switches into
 * widgets, execute() runs the dialog, and the caller then reads the result through takeSwitches(),
 * host() and port(). The widgets are the only place where the edits live, so they must be read
 * while the dialog still exists.
 */
#include "uSettings.h"

#include "ExecModal.h"
#include "OkCancelBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

namespace qrt::client {

namespace {

// Digits only: a point or a comma typed into the port is dropped.
class PortValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Qt passes the text and cursor by reference, so what is changed here is what the line edit
    // takes over.
    State validate(QString& input, int& pos) const override
    {
        const qsizetype before = input.size();
        input.remove(u'.').remove(u',');
        // The cursor moves back by the number of characters dropped: typing a point into "211"
        // after the first 2 gives "2.11" with the cursor at 2, which becomes "211" with the cursor
        // at 1.
        pos = qMax(0, pos - int(before - input.size()));
        for (QChar c : input)
            if (!c.isDigit())
                return Invalid;
        // An empty text also gets here, so the field can be cleared and port() can return an empty
        // string.
        return Acceptable;
    }
};

} // namespace

// The check boxes are created in connection mode too and only their panel is hidden, so
// takeSwitches() can read them in both modes.
TSettings::TSettings(const AppServerConfig& config, const OptionSwitches& s, bool connectionMode, QWidget* owner)
    : QDialog(owner)
    , m_connectionMode(connectionMode)
{
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("Настройки"));
    auto* layout = new QVBoxLayout(this);
    // Without margins or spacing here, the panels' own heights add up, which the fixed height
    // below relies on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlChecks = new QWidget(this);
    auto* checks = new QVBoxLayout(pnlChecks);
    layout->addWidget(pnlChecks);
    cbShowSplash
        = addCheck(QStringLiteral("cbShowSplash"), QStringLiteral("Показывать заставку при загрузке"), s.ShowSplash);
    cbReadOneObj = addCheck(QStringLiteral("cbReadOneObj"),
        QStringLiteral("По возможности автоматически заполнять поля склад, счет, контрагент"), s.ReadOneObj);
    cbHideFin = addCheck(QStringLiteral("cbHideFin"), QStringLiteral("Скрыть счета"), s.HideFin);
    cbHideWH = addCheck(QStringLiteral("cbHideWH"), QStringLiteral("Скрыть склады"), s.HideWH);
    cbHideMnf = addCheck(QStringLiteral("cbHideMnf"), QStringLiteral("Скрыть производства"), s.HideMnf);
    cbHideCA = addCheck(QStringLiteral("cbHideCA"), QStringLiteral("Скрыть контрагентов"), s.HideCA);
    cbHideWare = addCheck(QStringLiteral("cbHideWare"), QStringLiteral("Скрыть товары"), s.HideWare);
    cbHideAllWares
        = addCheck(QStringLiteral("cbHideAllWares"), QStringLiteral("Скрыть категорию \"Все товары\""), s.HideAllWares);
    cbVatIn = addCheck(QStringLiteral("cbVatIn"), QStringLiteral("НДС включен в цену"), s.FVatIn);
    cbOpenDay = addCheck(QStringLiteral("cbOpenDay"), QStringLiteral("Напоминать о неоткрытом дне"), s.FOpenDay);
    cbAP = addCheck(QStringLiteral("cbAP"), QStringLiteral("Генерировать операции по условиям"), s.FAP);
    cbArcOptim
        = addCheck(QStringLiteral("cbArcOptim"), QStringLiteral("Оптимизированное обновление архива"), s.FArcOptim);
    cbCrnInArc = addCheck(QStringLiteral("cbCrnInArc"), QStringLiteral("Пункт \"Курсы валют\" в архиве"), s.CrnInArc);
    cbStayHere
        = addCheck(QStringLiteral("cbStayHere"), QStringLiteral("При генерации не уходить с операции"), s.FStayHere);
    cbStayHereCopy = addCheck(
        QStringLiteral("cbStayHereCopy"), QStringLiteral("При копировании не уходить с операции"), s.FStayHere_Copy);
    cbUsePrice = addCheck(QStringLiteral("cbUsePrice"), QStringLiteral("Использовать прайс-лист"), s.FUsePrice);
    // Hidden explicitly, so it stays hidden when its panel is shown.
    cbUsePrice->setVisible(false);
    cbIsSimple = addCheck(QStringLiteral("cbIsSimple"), QStringLiteral("Упрощенный интерфейс"), s.FIsSimple);
    cbIsMegaFlt = addCheck(QStringLiteral("cbIsMegaFlt"), QStringLiteral("Мультифильтр"), s.FIsMegaFlt);
    // The boxes are found as children of the panel and laid out in the order they were created. A
    // new addCheck() call must come before this loop, or its box stays outside the layout.
    for (QCheckBox* cb : pnlChecks->findChildren<QCheckBox*>())
        checks->addWidget(cb);

    pnlServer = new QWidget(this);
    auto* server = new QFormLayout(pnlServer);
    // The defaults replace an empty setting only when the dialog is built; a field the user clears
    // stays empty.
    edServer = new QLineEdit(config.HostName.isEmpty() ? QStringLiteral("localhost") : config.HostName, pnlServer);
    edServer->setObjectName(QStringLiteral("edServer"));
    edPort = new QLineEdit(config.Port.isEmpty() ? QStringLiteral("211") : config.Port, pnlServer);
    edPort->setObjectName(QStringLiteral("edPort"));
    edPort->setValidator(new PortValidator(edPort));
    server->addRow(QStringLiteral("Сервер"), edServer);
    server->addRow(QStringLiteral("Порт"), edPort);
    lblHint = new QLabel(
        QStringLiteral(
            "Если все ПО установлено на этом компьютере, Вы можете ввести в качестве имени сервера localhost"),
        pnlServer);
    lblHint->setWordWrap(true);
    server->addRow(lblHint);
    layout->addWidget(pnlServer);

    pnlButtons = MakeOkCancelBox(this).box;
    layout->addWidget(pnlButtons);

    if (connectionMode) {
        pnlChecks->setVisible(false);
        // Recomputes the layout after the panel is hidden, before the height is fixed.
        layout->activate();
        setFixedHeight(pnlServer->sizeHint().height() + pnlButtons->sizeHint().height() + 27);
    }
    // The size must be settled before the move, which centres by it: a 400x300 dialog on a
    // 1920x1040 area at the origin goes to 959-199=760, 519-149=370.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QCheckBox* TSettings::addCheck(const QString& name, const QString& caption, bool checked)
{
    // The panel as parent owns the box and lets the constructor's loop find it.
    auto* cb = new QCheckBox(caption, pnlChecks);
    cb->setObjectName(name);
    cb->setChecked(checked);
    return cb;
}

bool TSettings::execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

OptionSwitches TSettings::takeSwitches(const OptionSwitches& current) const
{
    // Starting from the caller's switches keeps the value of a field that is not assigned below.
    OptionSwitches s = current;
    s.ShowSplash = cbShowSplash->isChecked();
    s.ReadOneObj = cbReadOneObj->isChecked();
    s.HideFin = cbHideFin->isChecked();
    s.HideWH = cbHideWH->isChecked();
    s.HideMnf = cbHideMnf->isChecked();
    s.HideCA = cbHideCA->isChecked();
    s.HideWare = cbHideWare->isChecked();
    s.HideAllWares = cbHideAllWares->isChecked();
    s.FVatIn = cbVatIn->isChecked();
    s.FOpenDay = cbOpenDay->isChecked();
    s.FAP = cbAP->isChecked();
    s.FArcOptim = cbArcOptim->isChecked();
    s.CrnInArc = cbCrnInArc->isChecked();
    s.FStayHere = cbStayHere->isChecked();
    s.FStayHere_Copy = cbStayHereCopy->isChecked();
    s.FUsePrice = false; // its check box is hidden
    s.FIsSimple = cbIsSimple->isChecked();
    s.FIsMegaFlt = cbIsMegaFlt->isChecked();
    return s;
}

QString TSettings::host() const
{
    return edServer->text().trimmed();
}

QString TSettings::port() const
{
    return edPort->text().trimmed();
}

} // namespace qrt::client
