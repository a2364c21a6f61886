#pragma once

// A horizontal header with bands: a band joins neighbouring columns under one
// caption drawn above their own; a column outside every captioned band takes
// the whole height. Hiding every band caption turns it into a plain header.

#include <QHeaderView>
#include <QList>

namespace qrt::client {

class TBandedHeader : public QHeaderView {
    Q_OBJECT

public:
    struct Band {
        QString caption; // empty: the columns show their own caption only
        int first = 0;
        int last = 0;
    };

    explicit TBandedHeader(QWidget* parent = nullptr);

    void setBands(const QList<Band>& bands);
    const QList<Band>& bands() const { return m_bands; }
    void setBandsVisible(bool on);
    bool bandsVisible() const { return m_bandsVisible; }
    // The band of a column; nullptr when it lies in none.
    const Band* bandOf(int logical) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool hasBandRow() const;

    QList<Band> m_bands;
    bool m_bandsVisible = true;
};

} // namespace qrt::client
