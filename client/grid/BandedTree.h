#pragma once

// The tree of the report windows: columns under captioned bands, a footer
// with the columns' sums, nodes built from flat rows of node key and parent
// key, and the export of the tree (or of one branch) to a new workbook.

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStandardItemModel;
class QTreeView;

namespace qrt::client {

// The value a tree cell gives the export; the shown text when unset.
inline constexpr int kTreeExportRole = Qt::UserRole + 40;

struct TreeBand {
    QString caption;
    bool visible = true;
};

struct TreeColumn {
    QString caption;
    int band = -1; // index into the bands; -1 none
    bool visible = true;
    bool amount = false; // shown and exported as a sum ("#,##0.00")
    bool footerSum = false; // the footer shows the sum of the top-level nodes
};

// One row of a flat tree: its key, its parent's key (Null or unknown: top
// level) and a value per column.
struct TreeFlatRow {
    QVariant node;
    QVariant parent;
    QVariantList values;
};

class TBandedTree : public QWidget {
    Q_OBJECT

public:
    explicit TBandedTree(QWidget* parent = nullptr);
    ~TBandedTree() override;

    void setColumns(const QList<TreeColumn>& columns);
    const QList<TreeColumn>& columns() const { return m_columns; }
    void setColumnVisible(int column, bool visible);
    void setBands(const QList<TreeBand>& bands);
    const QList<TreeBand>& bands() const { return m_bands; }
    void setShowBands(bool on);
    bool showBands() const { return m_showBands; }
    void setShowFooter(bool on);
    bool showFooter() const { return m_showFooter; }

    // Replaces the nodes. A key seen before names the first node that had it,
    // so repeated leaf keys (-1) stay apart; rows keep their order.
    void setFlatRows(const QList<TreeFlatRow>& rows);
    int topLevelCount() const;

    QTreeView* view() const { return m_view; }
    QStandardItemModel* treeModel() const { return m_model; }
    QVariant nodeValue(const QModelIndex& node, int column) const;
    // The footer's value of a column; Null without a sum.
    QVariant footerValue(int column) const;

    // Whether a node is drawn (and exported) bold; nullptr: none is.
    std::function<bool(const QModelIndex& node)> nodeBold;
    // The footer of a summed column in place of its top-level nodes' sum; nullptr: that sum.
    std::function<QVariant(int column)> footerHook;

private:
    void updateStrips();

    QTreeView* m_view;
    QStandardItemModel* m_model;
    QWidget* m_bandStrip;
    QWidget* m_footerStrip;
    QList<TreeColumn> m_columns;
    QList<TreeBand> m_bands;
    bool m_showBands = false;
    bool m_showFooter = false;
    friend class BandStrip;
    friend class FooterStrip;
};

// The value a workbook cell receives for a tree value: texts (empty ones
// too) as they are, dates "dd.mm.yyyy", Booleans "Да"/"Нет", numbers with
// two decimals at most; anything else read as a number, else its text.
QVariant TreeValueToExcelValue(const QVariant& value);

// The tree (or the branch of node) in a new workbook: the title (if not
// blank) in (1, 1) in bold 14 and the table from row 3 (row 1 without it);
// band row, caption row, a row per shown node (children of collapsed nodes
// left out), first column indented four blanks per ancestor, top-level
// nodes bold on (204, 255, 255), bands and captions on (192, 192, 192);
// the footer right after the last node; columns fitted, at most 100 wide.
// Returns the file; failures raise "Произошла ошибка при выгрузке данных в
// Excel" with the reason on the next line.
QString ExportTreeListToExcel(
    const TBandedTree& tree, const QString& title, const QModelIndex& node = {}, const QString& footerCaption = {});
// A plain tree view: its shown columns in display order, no bands or footer.
QString ExportTreeListToExcel(
    const QTreeView& tree, const QString& title, const QModelIndex& node = {}, const QString& footerCaption = {});

} // namespace qrt::client
