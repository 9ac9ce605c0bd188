#include "store/runsql.h"

#include "store/receiptconnection.h"
#include "store/storequery.h"

namespace store {

StatementResult runSql(StoreQuery& query, ReceiptConnection& connection, const QString& statement,
                       bool execute) noexcept {
    try {
        if (!query.connection())
            query.attach(&connection);
        query.close();
        query.setText(statement);
        const StatementResult result = execute ? query.execute() : query.open();
        connection.noteSuccess();
        return result;
    } catch (...) {
        // Every failure of the data-access layer or the runtime ends here; the caller reports
        // it in its own words. A server that stopped answering is noted (the connection is
        // then made anew by the next statement).
        try {
            connection.checkReachable();
        } catch (...) {
        }
        return StatementFailed;
    }
}

} // namespace store
