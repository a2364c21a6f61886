/*
 * Adds a distribution in three steps: ask for the name, create the item on the server, then post
 * the returned id into the header row. The header is touched last, so a cancelled dialog or a
 * refusal leaves it unchanged. The rest builds the small controls around the lists and gives the
 * nature combo its Esc key through an event filter.
 */
#include "OperDistrib.h"

#include "ClientDataSet.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace qrt::client {

namespace {

constexpr int kDistribNameLength = 50;

class EscToFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // The cast holds because EscPicksFirst installs this filter on combos only.
        auto* combo = static_cast<QComboBox*>(watched);
        combo->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is emitted by hand to run the handlers of a real choice.
        emit combo->activated(0);
        // The key is consumed here and does not reach the combo or its window.
        return true;
    }
};

} // namespace

bool AddNewDistribution(QWidget* owner, bool formal, ClientDataSet& header)
{
    QVariant name;
    const QString caption = formal ? QStringLiteral("Новое формальное распределения")
                                   : QStringLiteral("Новое функциональное распределения");
    if (!InputString(owner, caption, QStringLiteral("Название"), name, kDistribNameLength))
        return false;
    const QVariant id = CallServer(formal ? QStringLiteral("OP_FormalDistribAdd") : QStringLiteral("OP_FuncDistribAdd"),
        {name, int(header.asInteger(u"id_business"))});
    // The server answers -1 when it did not add the item.
    if (isNullish(id) || id.toInt() == -1)
        throw UserError(QStringLiteral("Распределение не добавлено"));
    // A row already being edited or inserted is used as it is; the post below then also posts its
    // other pending changes.
    if (header.state() == DataSetState::Browse)
        header.edit();
    header.setValue(formal ? u"id_FormalDistrib" : u"id_FuncDistrib", id);
    header.post();
    return true;
}

QPushButton* DistribAddButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = new QPushButton(QStringLiteral("+"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setToolTip(hint);
    b->setEnabled(false);
    return b;
}

QHBoxLayout* DistribRow(QComboBox* list, QPushButton* add)
{
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addWidget(add);
    return row;
}

void EscPicksFirst(QComboBox* nature)
{
    // The combo owns the filter, so both are freed together.
    nature->installEventFilter(new EscToFirst(nature));
}

} // namespace qrt::client
