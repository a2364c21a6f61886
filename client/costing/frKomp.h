#pragma once

// The film composition frame: five layers of material, thickness and colour
// lists from the composition dictionary, composing the order's composition
// text and reading one back. Layer k + 1 opens once layer k has a material
// and a thickness. The lists' menus add dictionary values.

#include <QHash>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;

namespace qrt::client {

class TfKomp : public QWidget {
    Q_OBJECT

public:
    explicit TfKomp(QWidget* parent = nullptr);

    static constexpr int Layers = 5;
    // The lists of a layer: 0 material, 1 thickness, 2 colour.
    QComboBox* list(int layer, int kind) const { return m_lists[layer][kind]; }
    bool layerEnabled(int layer) const;

    // Layer 1's texts joined, then "/" and the texts of each further enabled
    // layer that has a material.
    QString GetText() const;
    // Reads a composition text into the lists through the dictionary.
    void SetText(const QString& text);
    // Adds a dictionary value of the kind (1..3) and chooses it in the list.
    void addValue(int layer, int kind);

private:
    void loadDictionary();
    void applyLayerRule();
    void choose(QComboBox* box, const QString& text);

    std::array<std::array<QComboBox*, 3>, Layers> m_lists{};
    std::array<QLabel*, Layers> m_slashes{};
    // Dictionary entry id -> text, per kind 1..3.
    std::array<QHash<int, QString>, 3> m_values;
    bool m_quiet = false;
};

} // namespace qrt::client
