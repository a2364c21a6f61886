/*
 * Edits a layered composition as rows of three lists per layer and converts it to and from one
 * text. loadDictionary fills the lists and the id-to-text maps; SetText lets the server split a
 * text into ids and looks them up in those maps, while GetText joins the chosen entries.
 * applyLayerRule opens a layer only once the one before it is filled in, and m_quiet holds it back
 * during bulk changes.
 */
#include "frKomp.h"

#include "ClientDataSet.h"
#include "InputDialogs.h"
#include "ServerAccess.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace qrt::client {

namespace {

const char* const kAddCaptions[3] = {"Добавить состав", "Добавить толщину", "Добавить цвет"};

} // namespace

TfKomp::TfKomp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fKomp"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int layer = 0; layer < Layers; ++layer) {
        m_slashes[layer] = new QLabel(QStringLiteral("/"), this);
        m_slashes[layer]->setVisible(layer > 0);
        row->addWidget(m_slashes[layer]);
        for (int kind = 0; kind < 3; ++kind) {
            auto* box = new QComboBox(this);
            box->setObjectName(QStringLiteral("cb%1_%2").arg(layer + 1).arg(kind + 1));
            box->setContextMenuPolicy(Qt::ActionsContextMenu);
            auto* add = new QAction(QString::fromUtf8(kAddCaptions[kind]), box);
            // Loops count kinds from 0, but the dictionary and addValue count them from 1, hence
            // the shift.
            connect(add, &QAction::triggered, this, [this, layer, kind] { addValue(layer, kind + 1); });
            box->addAction(add);
            // The third list has no say in whether the next layer opens, so it needs no handler.
            if (kind < 2)
                connect(box, &QComboBox::currentIndexChanged, this, [this] {
                    if (!m_quiet)
                        applyLayerRule();
                });
            m_lists[layer][kind] = box;
            row->addWidget(box, 1);
        }
    }
    loadDictionary();
    applyLayerRule();
}

bool TfKomp::layerEnabled(int layer) const
{
    return m_lists[layer][0]->isEnabled();
}

void TfKomp::loadDictionary()
{
    ClientDataSet dict;
    dict.setSource(ServerProviders());
    dict.setProviderName(QStringLiteral("dsInvDict"));
    dict.setParam(u"@xType", QVariant());
    dict.open();
    // Set only after open(), so a failed load leaves lists and flag untouched. Clearing and
    // refilling move the current index and would otherwise run the layer rule on half-filled
    // lists.
    m_quiet = true;
    for (auto& layer : m_lists)
        for (QComboBox* box : layer) {
            box->clear();
            // The blank first entry lets a layer stay empty; choose() relies on it being at index
            // 0.
            box->addItem(QString());
        }
    for (auto& values : m_values)
        values.clear();
    dict.forEachRow([&](const RecordRef& r) {
        const int kind = int(r.asInteger(u"xType"));
        if (kind < 1 || kind > 3)
            return;
        const QString text = r.asString(u"Val");
        m_values[kind - 1].insert(int(r.asInteger(u"id_Inv_Dict")), text);
        for (auto& layer : m_lists)
            layer[kind - 1]->addItem(text);
    });
    m_quiet = false;
}

// The first layer is always open; each later one needs an open predecessor with both its first and
// second list filled. If layer 2 has a composition but no thickness, layer 3 stays closed. Closed
// lists keep their entries.
void TfKomp::applyLayerRule()
{
    bool open = true;
    for (int layer = 0; layer < Layers; ++layer) {
        for (QComboBox* box : m_lists[layer])
            box->setEnabled(open);
        m_slashes[layer]->setEnabled(open);
        open = open && !m_lists[layer][0]->currentText().isEmpty() && !m_lists[layer][1]->currentText().isEmpty();
    }
}

QString TfKomp::GetText() const
{
    const auto layerText = [this](int layer) {
        return m_lists[layer][0]->currentText() + m_lists[layer][1]->currentText() + m_lists[layer][2]->currentText();
    };
    QString text = layerText(0);
    // Closed layers may still hold entries, so they are left out here. "ПЭТ", "12" and no colour,
    // then "ПЭ", "40", "бел", give "ПЭТ12/ПЭ40бел".
    for (int layer = 1; layer < Layers; ++layer)
        if (layerEnabled(layer) && !m_lists[layer][0]->currentText().isEmpty())
            text += QLatin1Char('/') + layerText(layer);
    return text;
}

void TfKomp::choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(0);
    // findText returns -1 for a text not in the list, which qMax turns into the blank entry.
    if (!text.isEmpty())
        box->setCurrentIndex(qMax(0, box->findText(text, Qt::MatchExactly)));
}

void TfKomp::SetText(const QString& text)
{
    // Also resets every list to blank, so layers for which the server returns no row end up empty.
    loadDictionary();
    ClientDataSet layers;
    layers.setSource(ServerProviders());
    layers.setProviderName(QStringLiteral("dsInvC"));
    layers.setParam(u"@Komp", text);
    layers.open();
    layers.forEachRow([&](const RecordRef& r) {
        // The server numbers layers from 1, so ID 2 is index 1; rows beyond the last layer are
        // skipped.
        const int layer = int(r.asInteger(u"ID")) - 1;
        if (layer < 0 || layer >= Layers)
            return;
        const char* ids[3] = {"ID1", "ID2", "ID3"};
        for (int kind = 0; kind < 3; ++kind)
            choose(m_lists[layer][kind],
                m_values[kind].value(int(r.asInteger(QString::fromLatin1(ids[kind]))), QString()));
    });
    // Needed even when no row came back, since the reload blanked the lists without running the
    // rule.
    applyLayerRule();
}

void TfKomp::addValue(int layer, int kind)
{
    QString value;
    if (!InputValue(
            QString::fromUtf8(kAddCaptions[kind - 1]), QStringLiteral("Значение"), value, QString(), false, this))
        return;
    const QVariant id = CallServer(QStringLiteral("Inv_DictAdd"), {kind, value});
    // On -1 nothing was stored, so neither map nor lists change.
    if (id.toInt() == -1)
        return;
    m_values[kind - 1].insert(id.toInt(), value);
    m_quiet = true;
    // Every layer offers the new value, but only the list it was added from selects it; being
    // appended, it is that list's last entry.
    for (auto& l : m_lists)
        l[kind - 1]->addItem(value);
    m_lists[layer][kind - 1]->setCurrentIndex(m_lists[layer][kind - 1]->count() - 1);
    m_quiet = false;
}

} // namespace qrt::client
