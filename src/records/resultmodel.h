#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace store {
class StoreQuery;
}

namespace records {

// A column of a search grid: the result field it shows, its title, its width, whether it
// holds a number (shown right-aligned) and whether that number is an amount (shown with two
// decimals).
struct GridColumn {
    QString field;
    QString title;
    int width;
    bool number;
    bool amount = false;
};

// The rows of a search for a grid. The columns are fixed; each shows the result field of its
// name as the store returned it, amounts with two decimals; a last column "状态" reads "作废"
// for a void receipt, whose row is drawn struck through in red. The vertical header is the
// indicator column: it marks the current row. The query is windowed: its keys are the ids of
// the receipts' rows, and the rows shown are read a block at a time as they come on screen;
// rows whose keys the fetch has not reached yet show blank and fill in as they arrive, so
// scrolling to the end of a million rows is immediate.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultModel(store::StoreQuery* query, QList<GridColumn> columns, QObject* parent = nullptr);

    static const QString statusTitle;
    static const QString voidMark;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<GridColumn>& columns() const { return m_columns; }
    void setCurrentRow(int row);
    int currentRow() const { return m_current; }

    // The void receipts of the kind, by the ids of their rows.
    void setVoids(QSet<qint64> voids);
    void markVoid(qint64 id);
    // The id of a row's receipt, fetched on the spot if it has not arrived; -1 for no row.
    qint64 idAt(int row) const;
    bool isVoidRow(int row) const;
    // The other states of receipts, by id, shown in the status column where a receipt is not
    // void ("已退费", "部分退费", "退费").
    void setMarks(QHash<qint64, QString> marks);
    // The status column's text of a row.
    QString statusText(int row) const;
    bool isVoidId(qint64 id) const { return m_voids.contains(id); }
    const QSet<qint64>& voids() const { return m_voids; }
    const QHash<qint64, QString>& marks() const { return m_marks; }
    // The result column a grid column shows, -1 when the result has none.
    int fieldOf(int column) const { return m_fieldIndex.value(column, -1); }
    // A field of a row as shown (an amount with two decimals), fetched on the spot.
    QString shownText(int row, int column) const;
    // A field of a row as the store holds it, fetched on the spot: its UTF-8 text (perhaps in
    // `scratch`) and, for a binary number, the number.
    std::pair<std::string_view, std::optional<double>> storedValue(qint64 row, int column,
                                                                   std::string& scratch) const;

private:
    void reload();
    QVariant shown(int column, const QVariant& stored) const;
    qint64 fetchedId(int row) const;

    store::StoreQuery* m_query;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // result column of each grid column, -1 when absent
    QSet<qint64> m_voids;
    QHash<qint64, QString> m_marks;
    int m_current = -1;
};

} // namespace records
