#include "records/searchstatement.h"

#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "store/literals.h"
#include "store/storequery.h"

namespace records {

QString filterClause(const QString& clause, const QString& text) {
    if (text.isEmpty())
        return {};
    return clause + store::quoted(QLatin1Char('%') + text + QLatin1Char('%')) + QLatin1Char(' ');
}

QString buildSearchStatement(const QString& base, const std::vector<Filter>& filters) {
    QString statement = base;
    for (const auto& [clause, text] : filters)
        statement += filterClause(clause, text);
    return statement + searchOrder;
}

} // namespace records

namespace records {

QString setUpSearch(store::StoreQuery& query, const store::ReceiptKind& kind,
                    const QString& filtersPart, store::Dialect dialect) {
    query.setFetchMode(store::StoreQuery::Fetch::Windowed);
    query.setWindowStatements(receipts::keysStatementBase(kind) + filtersPart + searchOrder,
                              receipts::rowsOfKeysStatement(kind));
    // The receipts not void and the void ones (the totals' first and third figures) are
    // every row of the result: its count.
    query.setTotalsStatement(receipts::totalsStatement(kind, filtersPart, dialect), {0, 2});
    return receipts::searchStatementBase(kind) + filtersPart + searchOrder;
}

} // namespace records
