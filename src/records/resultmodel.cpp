/*
 * Shows a windowed store query in a grid: reload maps each grid column to a result column and
 * resets the model whenever the query's result changes, data reads only values already fetched,
 * and rowsFetched repaints the rows as they arrive. Void ids and status marks are held apart from
 * the query and matched by receipt id, so a reload keeps them; the current row lives only in the
 * vertical header.
 */
#include "records/resultmodel.h"

#include "amounts/money.h"
#include "store/storedvalues.h"
#include "store/storequery.h"

#include <QBrush>
#include <QFont>

namespace records {

const QString ResultModel::statusTitle = QStringLiteral("状态");
const QString ResultModel::voidMark = QStringLiteral("作废");

ResultModel::ResultModel(store::StoreQuery* query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns)) {
    connect(m_query, &store::StoreQuery::resultChanged, this, &ResultModel::reload);
    // Rows the fetch brings in later replace the blanks shown for them.
    auto refresh = [this](qint64 first, qint64 last) {
        // Rows fetched beyond what an int counts are not signalled, and the range is cut at the
        // last row shown.
        if (first < rowCount())
            emit dataChanged(index(int(first), 0),
                             index(int(std::min<qint64>(last, rowCount() - 1)), columnCount() - 1));
    };
    connect(m_query, &store::StoreQuery::rowsFetched, this, refresh);
    reload();
}

void ResultModel::reload() {
    beginResetModel();
    m_fieldIndex.clear();
    // By name, and where a driver hands a name back changed (the SQLite ODBC driver garbles
    // the Chinese titles), by its place: the grid's columns are the statement's select list.
    const bool samePlaces = m_query->columnCount() == m_columns.size();
    for (int c = 0; c < m_columns.size(); ++c) {
        const int byName = m_query->isOpen() ? m_query->columnIndex(m_columns[c].field) : -1;
        // A closed query maps every column to -1. When it is open, a name found wins; otherwise
        // the grid column's own place is used only when both sides have the same number of
        // columns: with five grid columns and five result columns, a garbled title at place 2
        // reads result column 2.
        m_fieldIndex << (byName >= 0 || !m_query->isOpen() ? byName : samePlaces ? c : -1);
    }
    // The first row is current after each reload, or none when the result is empty.
    m_current = m_query->rowCount() > 0 ? 0 : -1;
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    // A grid cannot show more rows than an int counts; a store that large is beyond a clinic.
    return parent.isValid() ? 0 : int(std::min<qint64>(m_query->rowCount(), INT_MAX));
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    // One more than the grid columns: the status column.
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

QVariant ResultModel::shown(int column, const QVariant& stored) const {
    // Only non-null amount cells are reformatted; text that does not parse as an amount is shown
    // as stored.
    if (stored.isNull() || !m_columns[column].amount)
        return stored;
    const std::optional<amounts::Money> amount =
        amounts::TryParseAmount(stored.toString().toStdString());
    return amount ? QVariant(store::moneyText(*amount)) : stored;
}

qint64 ResultModel::fetchedId(int row) const {
    return m_query->fetchedKeyAt(row);
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool status = index.column() == m_columns.size();
    if (role == Qt::TextAlignmentRole)
        return int((!status && m_columns[index.column()].number ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    if (role != Qt::ForegroundRole && role != Qt::FontRole && role != Qt::DisplayRole)
        return {};
    if (role == Qt::DisplayRole && !status) {
        const int field = m_fieldIndex[index.column()];
        if (field < 0)
            return {};
        // Never waits for the fetch: a row still to come shows blank until it arrives.
        return shown(index.column(), m_query->fetchedValue(index.row(), field));
    }
    // Only the roles that show the void mark look it up.
    const bool isVoid = m_voids.contains(fetchedId(index.row()));
    switch (role) {
    case Qt::ForegroundRole:
        return isVoid ? QBrush(Qt::red) : QVariant();
    case Qt::FontRole:
        if (isVoid) {
            QFont font;
            // The status column of a void row is red but not struck through.
            font.setStrikeOut(!status);
            return font;
        }
        return {};
    default: // the status column's text
        // Only DisplayRole on the status column gets here; a receipt that is not void shows its
        // mark, or the empty text when it has none.
        return isVoid ? voidMark : m_marks.value(fetchedId(index.row()));
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section == m_columns.size())
            return statusTitle;
        return section >= 0 && section < m_columns.size() ? m_columns[section].title : QVariant();
    }
    return section == m_current ? QStringLiteral("▶") : QString();
}

void ResultModel::setCurrentRow(int row) {
    if (row == m_current)
        return;
    const int previous = m_current;
    m_current = row;
    // Both the old row's and the new row's header repaint, so the marker moves.
    if (previous >= 0)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void ResultModel::setVoids(QSet<qint64> voids) {
    m_voids = std::move(voids);
    // A void id may sit on any row, so every cell is signalled.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ResultModel::setMarks(QHash<qint64, QString> marks) {
    m_marks = std::move(marks);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString ResultModel::statusText(int row) const {
    // Unlike data, this fetches the id on the spot through idAt.
    const qint64 id = idAt(row);
    return m_voids.contains(id) ? voidMark : m_marks.value(id);
}

void ResultModel::markVoid(qint64 id) {
    m_voids.insert(id);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

qint64 ResultModel::idAt(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    return m_query->keyAt(row);
}

bool ResultModel::isVoidRow(int row) const {
    return m_voids.contains(idAt(row));
}

std::pair<std::string_view, std::optional<double>>
ResultModel::storedValue(qint64 row, int column, std::string& scratch) const {
    // A grid column with no result column gives an empty view and no number.
    const int field = m_fieldIndex.value(column, -1);
    if (field < 0)
        return {};
    const std::string_view text = m_query->utf8At(row, field, scratch);
    return {text, m_query->realAt(row, field)};
}

QString ResultModel::shownText(int row, int column) const {
    const int field = m_fieldIndex.value(column, -1);
    if (field < 0)
        return {};
    return shown(column, m_query->value(row, field)).toString();
}

} // namespace records
