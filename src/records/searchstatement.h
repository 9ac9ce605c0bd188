#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace store {
class StoreQuery;
struct ReceiptKind;
enum class Dialect;
} // namespace store

namespace records {

// One filter of a search: its clause text (" and name like ") and the field's text.
using Filter = std::pair<QString, QString>;

// The end of every search statement: the newest receipt first.
inline const QString searchOrder = QStringLiteral(" order by id desc");

// A filter's part of the statement: nothing for an empty text, otherwise its clause, the text
// wrapped in "%" as a quoted literal (single quotes doubled; nothing trimmed, "%" and "_" left
// to LIKE) and one blank.
QString filterClause(const QString& clause, const QString& text);

// The search statement: the base text, each filter's part, then " order by id desc".
QString buildSearchStatement(const QString& base, const std::vector<Filter>& filters);

// Sets `query` up as a search page runs it over the filters' part of its statement: windowed
// on the ids of its rows, its count and totals line from one aggregate over the same filter at
// the same moment. Returns the search statement to open it with.
QString setUpSearch(store::StoreQuery& query, const store::ReceiptKind& kind,
                    const QString& filtersPart, store::Dialect dialect);

} // namespace records
