#pragma once

#include <QString>
#include <optional>

namespace store {

class ReceiptConnection;

// A receipt's or a void's token: 128 random bits as 32 hexadecimal digits, stored in its row,
// so a desk whose commit answer was lost can ask whether the row is there.
QString newToken();

// Whether `table` holds a row with the token, asked on a new connection to a server (on the
// connection itself for an SQLite store); nothing when it cannot be asked.
std::optional<bool> tokenStored(ReceiptConnection& connection, const QString& table,
                                const QString& token);
// The number of the row with the token, as stored ("0000000042"), or the empty text when
// `table` holds none; nothing when it cannot be asked. Asked as tokenStored asks, or, with
// `anew` false, on the connection as it is (opened when closed).
std::optional<QString> numberOfToken(ReceiptConnection& connection, const QString& table,
                                     const QString& token, bool anew = true);

} // namespace store
