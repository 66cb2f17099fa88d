/*
 * Turns an item of the result channel into a reported payment, or into nothing, and reads the
 * amount that came with it. The payload text is gone through twice: a SAX walk records repeated
 * keys and the status as it was written, then a normal parse gives the object that the amount is
 * taken from. What the walk recorded decides whether the payment counts as done. The amount is
 * kept as raw JSON, and turning it into a number is left to reportedAmount, where an unclear one
 * becomes none and not a guess.
 */
#include "ui/pages/payment_gateway/payment_result_message.h"

#include "base/logging/log_categories.h"
#include "core/rules/reported_payment_rules.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>
#include <set>
#include <vector>

QString paymentResultChannel(qint64 restaurantId, qint64 orderId) {
    // Restaurant 12 with order 345 gives "payment_result_12_345"; readPaymentResult compares the
    // channel of an item with this text in full.
    return QStringLiteral("payment_result_%1_%2").arg(restaurantId).arg(orderId);
}

namespace {

// Reads a JSON text once before it is parsed: whether an object repeats a key, and how the status of a
// payment result is written ({"data": {"data": {"payment_status": ...}}}).
class PaymentTextCheck : public nlohmann::json_sax<Json> {
public:
    bool duplicateKey = false;
    // The status as written, when it is a number.
    std::optional<std::string> statusText;
    bool statusIsInteger = false;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t number) override { return integer(std::to_string(number)); }
    bool number_unsigned(number_unsigned_t number) override { return integer(std::to_string(number)); }
    // Keeps the source text because the double has already been rounded: 1.00000000000000000001
    // arrives here as exactly 1.
    bool number_float(number_float_t, const string_t& text) override {
        if (atStatus())
            statusText = text;
        return value();
    }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        m_objects.emplace_back();
        return true;
    }
    // Cuts the path back to the enclosing containers, then appends this key, so that a sibling
    // replaces the one before it. In {"data": {"id": 7, "data": ...}} the path goes from data, id
    // to data, data. A repeated key returns false, which ends the walk at once.
    bool key(string_t& name) override {
        if (!m_objects.back().insert(name).second)
            duplicateKey = true;
        m_path.resize(m_objects.size() - 1);
        m_path.push_back(name);
        return !duplicateKey;
    }
    // Leaves as many path entries as there are containers still open, the last one being the key
    // that led into the closed one; the next key replaces it.
    bool end_object() override {
        m_objects.pop_back();
        m_path.resize(m_objects.size());
        return true;
    }
    bool start_array(std::size_t) override {
        // An array breaks the path of keys: nothing inside it is the status.
        m_objects.emplace_back();
        m_path.resize(m_objects.size() - 1);
        m_path.push_back({});
        return true;
    }
    bool end_array() override { return end_object(); }
    // Ends the walk without throwing. The caller looks at duplicateKey and not at the walk's
    // result, so broken text still goes on to parseJson.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value() { return true; }
    bool integer(const std::string& text) {
        if (atStatus()) {
            statusText = text;
            statusIsInteger = true;
        }
        return true;
    }
    bool atStatus() const {
        return m_path.size() == 3 && m_path[0] == "data" && m_path[1] == "data" && m_path[2] == "payment_status" &&
               m_objects.size() == 3;
    }

    std::vector<std::set<std::string>> m_objects;
    std::vector<std::string> m_path;
};

// Paid is the whole number 1, also written as 1.0; a fraction that a double rounds to 1 is not.
bool statusSaysPaid(const PaymentTextCheck& check) {
    // Empty when the status is missing or is not a number, so the text "1" in quotes does not
    // count as paid.
    if (!check.statusText)
        return false;
    if (check.statusIsInteger)
        return *check.statusText == "1";
    static const QRegularExpression oneWithZeros(QStringLiteral("^1\\.0+$"));
    return oneWithZeros.match(QString::fromStdString(*check.statusText)).hasMatch();
}

} // namespace

std::optional<PaymentReceived> readPaymentResult(const QVariantList& item, const QString& channel) {
    // A Redis message has three parts: the kind, the channel and the payload. The size is tested
    // first because at() needs a valid index.
    if (item.size() < 3 || item.at(0).toByteArray() != "message" || item.at(1).toByteArray() != channel.toUtf8())
        return std::nullopt;
    const QByteArray text = item.at(2).toByteArray();
    PaymentTextCheck check;
    Json payload;
    try {
        // Comes before the parse because a parsed object holds one value per key and no longer
        // shows that a key was repeated.
        Json::sax_parse(text.constData(), text.constData() + text.size(), &check);
        if (check.duplicateKey) {
            qCWarning(lcUi) << "A payment result with a repeated key is refused";
            return std::nullopt;
        }
        payload = parseJson(text);
    } catch (...) {
        return std::nullopt;
    }
    if (!payload.is_object() || !payload.contains("data") || !payload["data"].is_object())
        return std::nullopt;
    const Json& outer = payload["data"];
    if (!outer.contains("data") || !outer["data"].is_object())
        return std::nullopt;
    const Json& result = outer["data"];
    if (!statusSaysPaid(check))
        return std::nullopt;
    // A missing amount is still a payment. An amount of null is passed on as a value, and
    // reportedAmount then reads it as none.
    const auto amount = result.find("amount");
    if (amount == result.end())
        return PaymentReceived{};
    return PaymentReceived{JsonValue(*amount)};
}

std::optional<JsonNumber> reportedAmount(const std::optional<JsonValue>& amount) {
    if (!amount)
        return std::nullopt;
    const Json& value = amount->json();
    // A whole number beyond 64 bits is no amount this app can read.
    if (value.is_number_unsigned()) {
        // Unsigned values are handled first because is_number_integer is true for them too; there,
        // 9223372036854775808 would not fit the signed type.
        const quint64 whole = value.get<quint64>();
        if (whole > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return JsonNumber(qint64(whole));
    }
    if (value.is_number_integer())
        return JsonNumber(value.get<qint64>());
    if (value.is_number())
        return JsonNumber(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    const QString text = toQString(value.get<std::string>()).trimmed();
    // "195.400" or "195,400" may group thousands or mark a fraction: the cashier is asked.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([.,][0-9]{3})+$"));
    if (text.contains(QLatin1Char(',')) || grouped.match(text).hasMatch())
        return std::nullopt;
    bool whole = false;
    // "195400" is taken here as a whole number. "195400.5", or digits beyond 64 bits, leave whole
    // false and go on to parseDecimal.
    const qint64 count = text.toLongLong(&whole);
    if (whole)
        return JsonNumber(count);
    if (const std::optional<double> decimal = parseDecimal(text))
        return JsonNumber(*decimal);
    return std::nullopt;
}

bool amountCoversBill(const std::optional<JsonValue>& amount, double billTotal) {
    const std::optional<JsonNumber> number = reportedAmount(amount);
    return reported_payment_rules::coversBill(number ? std::optional(number->toDouble()) : std::nullopt, billTotal);
}

QString formatReportedAmount(double amount) {
    static const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    // 195400.5 reads "195.400,5 đ"; the no-break space keeps the currency sign on the line of its
    // number.
    return vietnamese.toString(amount, 'f', QLocale::FloatingPointShortest) + QChar(0x00A0) + QStringLiteral("đ");
}
