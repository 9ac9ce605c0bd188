#include "records/searchstatement.h"

#include "store/literals.h"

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
