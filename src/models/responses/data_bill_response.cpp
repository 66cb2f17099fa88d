/*
 * Turns bill values that may be numbers or texts into numbers, and picks the name to show for a
 * line.
 */
#include "models/responses/data_bill_response.h"

#include "base/text/language.h"

namespace {

// A JSON number by value, a text read as a decimal number; 0 for anything else.
double decimalOf(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parseDecimal(toQString(value.get_ref<const std::string&>())).value_or(0);
    return 0;
}

} // namespace

JsonNumber PriceDataBill::numberFromData(const Json& value) {
    if (value.is_number())
        return ValueCodec<JsonNumber>::read(value, nullptr);
    if (!value.is_string())
        return JsonNumber();
    const QString text = toQString(value.get_ref<const std::string&>());
    // Whole numbers are tried first so that "50000" stays whole; "50000.5" falls through to the
    // decimal reading.
    if (const auto whole = parseWholeNumber(text))
        return JsonNumber(*whole);
    if (const auto real = parseDecimal(text))
        return JsonNumber(*real);
    return JsonNumber();
}

QString LineItemDataBill::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    // The line's plain name steps in when the language map yields no text.
    return view.isEmpty() ? name : view;
}

double LineItemDataBill::getPriceNum() const {
    return decimalOf(price.json());
}

double LineItemDataBill::getTax() const {
    const double rate = decimalOf(tax.json());
    // The limit itself counts as per cent: 1 stays 1, while 0.5 gives 50.
    return rate < 1 ? rate * 100 : rate;
}
