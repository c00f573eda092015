#pragma once
// The summary row under a grid's rows: one cell per column, lined up with
// the header's sections, showing the model's footer texts. A total too wide
// for its cell is never shown with digits missing (format/TextFit.h): it
// shrinks, or the cell shows "###" and its tooltip the whole total.

#include <QWidget>

#include <vector>

class QTableView;

namespace qelvan::grid {

class GridModel;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QTableView* view, GridModel* model, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The whole footer text under `pos` when its cell cannot show it whole;
    /// empty otherwise.
    QString toolTipAt(QPoint pos) const;

    /// What the row is, shown in the first column on screen when that column
    /// has no total of its own and some other cell shows one ("合计" unless
    /// set). Only shown: the model's footer texts stay the totals alone.
    QString label() const { return m_label; }
    void setLabel(const QString& label);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell {
        int logical;
        QRect rect;
    };
    std::vector<Cell> cells() const;
    /// The text the cell of column `logical` shows: its total, or the label.
    QString shownText(int logical) const;

    QTableView* m_view;
    GridModel* m_model;
    QString m_label = QStringLiteral("合计");
};

} // namespace qelvan::grid
