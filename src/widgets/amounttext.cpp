/*
 * Converts between QString and the UTF-8 std::string the amounts library takes, in both
 * directions. Every rule, result and exception comes from that library unchanged.
 */
#include "widgets/amounttext.h"

namespace widgets {

QString shownAmount(const QString& text) {
    return QString::fromStdString(
        amounts::FormatAmount(amounts::ParseAmountStrict(text.toStdString())));
}

amounts::Money strictAmount(const QString& text) {
    return amounts::ParseAmountStrict(text.toStdString());
}

ShownTotal totalOf(const QStringList& feeTexts) {
    // Converts the texts in order into a vector reserved to the list's size, so ComputeTotal sees
    // them as given, empty texts included.
    std::vector<std::string> texts;
    texts.reserve(std::size_t(feeTexts.size()));
    for (const QString& text : feeTexts)
        texts.push_back(text.toStdString());
    const amounts::TotalTexts total = amounts::ComputeTotal(texts);
    return {QString::fromStdString(total.figures), QString::fromStdString(total.capitals)};
}

QString refundOf(const QString& advance, const QString& due) {
    return QString::fromStdString(amounts::ComputeRefund(advance.toStdString(), due.toStdString()));
}

} // namespace widgets
