/*
 * Supports a detail card from opening to saving: it runs the card's dialog, fills the group list,
 * lets the user pick a business, checks the required fields and turns the server's answer into a
 * record id. The helpers keep no state of their own. Those that return a choice or an id through a
 * reference write it after success, so a cancelled dialog leaves the caller's values as they were.
 */
#include "DetailCards.h"

#include "BsnSelector.h"
#include "CardFrame.h"
#include "DialogService.h"
#include "ServerAccess.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qrt::client {

bool IsRealGroup(const QVariant& group)
{
    return !group.isNull() && group.toInt() > 0;
}

bool CheckRequiredFields(const QList<QPair<QString, QLineEdit*>>& fields, QWidget* owner)
{
    QString missing;
    for (const auto& [name, edit] : fields) {
        QPalette palette = edit->palette();
        if (edit->text().isEmpty()) {
            palette.setColor(QPalette::Base, Qt::red);
            missing += QStringLiteral("\r\n\"") + name + QLatin1Char('"');
            // With several empty fields the focus ends on the last of them.
            edit->setFocus();
        } else {
            // Clears the red left by an earlier failed check once the field is filled.
            palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        }
        edit->setPalette(palette);
    }
    if (missing.isEmpty())
        return true;
    DialogService::ask({QMessageBox::NoIcon, DialogService::applicationCaption(),
                           QStringLiteral("Не заполнены следующие поля: ") + missing, QMessageBox::Ok, QMessageBox::Ok},
        owner);
    return false;
}

bool CheckBusinessAndName(QLineEdit* business, QLineEdit* name, QWidget* owner)
{
    return CheckRequiredFields({{QStringLiteral("Бизнес"), business}, {QStringLiteral("Наименование"), name}}, owner);
}

bool PickCardBusiness(QVariant& business, QString& businessName, QLineEdit* edit, QWidget* owner)
{
    // Works on copies, so a cancel or a Null choice leaves the card's business and its name
    // untouched.
    QVariant id = business;
    QString name;
    if (!SelectBusiness(id, name, QVariant(), owner, false) || id.isNull())
        return false;
    business = id;
    businessName = name;
    edit->setText(name);
    return true;
}

QVariant SavedCardId(const QVariant& answer, bool isNew, const QVariant& id)
{
    // For a new record an answer of 512 becomes its id; when record 40 is edited, any answer but
    // -1 gives 40 back.
    if (answer.toInt() == -1)
        throw UserError(QStringLiteral("Сервер не сохранил запись; причина записана в журнал сервера"));
    return isNew ? answer : id;
}

void LockBusinessChoice(bool locked, QLineEdit* edit, QToolButton* button)
{
    edit->setEnabled(!locked);
    button->setVisible(!locked);
}

void FillGroupCombo(QComboBox* combo, const QString& provider, const QVariant& business, const QVariant& selected)
{
    combo->clear();
    // Without a business the list stays empty, without even the blank entry.
    if (business.isNull() || business.toInt() < 0)
        return;
    ClientDataSet groups;
    groups.setSource(ServerProviders());
    groups.setProviderName(provider);
    groups.setParam(u"@id_business", business);
    groups.open();
    combo->addItem(QString(), QVariant());
    for (groups.first(); !groups.eof(); groups.next())
        combo->addItem(groups.asString(u"Name"), groups.value(u"id_Group"));
    // findData gives -1 for a group that is not in the list; max turns that into 0, the blank
    // entry.
    combo->setCurrentIndex(IsRealGroup(selected) ? std::max(0, combo->findData(selected.toInt())) : 0);
}

QWidget* DialogOwner()
{
    // A card opened from another dialog has to stand above that dialog, not above the main window.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return WindowHost::mainWindow();
}

bool RunDetailCard(TCardFrame* card, const QString& caption, bool readOnly, QVariant& id)
{
    TCardDialog dialog(card, DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    id = card->recordId();
    return true;
}

} // namespace qrt::client
