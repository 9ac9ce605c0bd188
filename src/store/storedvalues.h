#pragma once

#include "amounts/money.h"

#include <QString>

namespace store {

// How the store keeps a date: the text "yyyy-MM-dd", which also sorts and compares as dates.
inline const QString storedDatePattern = QStringLiteral("yyyy-MM-dd");

// An amount as the program shows and writes it: two decimals ("12.50", "-0.10").
inline QString moneyText(amounts::Money amount) {
    return QString::fromStdString(amounts::FormatAmount(amount));
}

} // namespace store
