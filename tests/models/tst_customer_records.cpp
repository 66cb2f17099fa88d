/*
 * Covers the customer-side records: customers, ratings, offers, coupon and policy replies, and the
 * discounts stored for a checkout. Most reading rules sit in one table of rows, each giving a
 * record name, an input and the expected written JSON; a lookup table turns the name into a
 * read-and-write function for that type. The remaining tests check what the records compute, such
 * as names per language, prices, limits and equality. Tests that depend on the language hold a
 * scope object while they run.
 */
#include "base/config/app_config.h"
#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/info_policy_checkout_model.h"
#include "models/responses/apply_policy_response.h"
#include "models/responses/coupon_response.h"
#include "models/responses/customer_create_response.h"
#include "models/responses/customer_response.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// Links the record names used in the rows to functions for the matching types. The table is built
// on the first call and then kept, so the returned reference stays valid. A record type needs an
// entry here before rows can name it.
const RecordTable& customerRecords() {
    static const RecordTable table{
        {"CustomerModel", roundTrip<CustomerModel>()},
        {"CustomerRating", roundTrip<CustomerRating>()},
        {"CustomerRatingSaveLocal", roundTrip<CustomerRatingSaveLocal>()},
        {"CustomerCreateResponse", roundTrip<CustomerCreateResponse>()},
        {"CustomerPolicyModel", roundTrip<CustomerPolicyModel>()},
        {"PromotionItem", roundTrip<PromotionItem>()},
        {"PolicyResultModel", roundTrip<PolicyResultModel>()},
        {"CouponResponse", roundTrip<CouponResponse>()},
        {"CustomerResponse", roundTrip<CustomerResponse>()},
        {"ApplyPolicyResponse", roundTrip<ApplyPolicyResponse>()},
        {"InfoPolicyCheckoutModel", roundTrip<InfoPolicyCheckoutModel>()},
    };
    return table;
}

Json json(const char* text) {
    return Json::parse(text);
}

// The smallest offer that can be read: id, name and a discount list, which may be empty. Several
// tests use it as a base and add the field they are about.
const char* const kOffer = R"({"id": "P1", "name": "SALE10", "discount": []})";

} // namespace

class CustomerRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The columns are the record name, the JSON to read and the JSON expected back. Rows whose
    // input must be refused have no JSON to expect, so their third text is left blank. Expected
    // outputs list missing fields too, with null or their default, so a new field in a record
    // changes the rows of that record.
    void readAndWrite_data() {
        addReadAndWriteColumns();

        // Customers.
        QTest::newRow("customer, integer money becomes real, text id kept")
            << "CustomerModel"
            << R"({"id": "C-7", "name": "Lan", "phoneNumber": "0901", "accumulatedMoney": 1500})"
            << R"({"id":"C-7","name":"Lan","phoneNumber":"0901","dob":null,"point":null,"level":null,)"
               R"("exchange":null,"gender":null,"accumulatedMoney":1500.0,"levelApprove":null})";
        // An id keeps the JSON kind it came with, here a number and in the row above a text.
        // Missing money becomes 0.0, whereas missing points stay null.
        QTest::newRow("customer, number id kept, no money is 0")
            << "CustomerModel"
            << R"({"id": 12, "name": "Lan", "phoneNumber": "0901", "point": 40, "levelApprove": null})"
            << R"({"id":12,"name":"Lan","phoneNumber":"0901","dob":null,"point":40,"level":null,)"
               R"("exchange":null,"gender":null,"accumulatedMoney":0.0,"levelApprove":null})";
        // The date is parsed and formatted again rather than copied: 07:08:09Z comes back with
        // milliseconds as 07:08:09.000Z. The row also shows that a customer may lack an id.
        QTest::newRow("customer, rank date written back as ISO text")
            << "CustomerModel"
            << R"({"name": "Lan", "phoneNumber": "0901", "levelApprove": "2024-05-06T07:08:09Z"})"
            << R"({"id":null,"name":"Lan","phoneNumber":"0901","dob":null,"point":null,"level":null,)"
               R"("exchange":null,"gender":null,"accumulatedMoney":0.0,"levelApprove":"2024-05-06T07:08:09.000Z"})";
        QTest::newRow("customer, empty rank date") << "CustomerModel"
                                                   << R"({"name": "Lan", "phoneNumber": "0901", "levelApprove": ""})"
                                                   << "";
        // Name and phone number are the two fields a customer cannot do without; the next row
        // leaves out the phone.
        QTest::newRow("customer without name") << "CustomerModel"
                                               << R"({"phoneNumber": "0901"})"
                                               << "";
        QTest::newRow("customer without phone") << "CustomerModel"
                                                << R"({"name": "Lan"})"
                                                << "";
        // Points are not converted from text: 40 is accepted further up, "40" is not.
        QTest::newRow("customer, points in quotes") << "CustomerModel"
                                                    << R"({"name": "Lan", "phoneNumber": "0901", "point": "40"})"
                                                    << "";

        // Rating questions.
        QTest::newRow("rating from nothing") << "CustomerRating"
                                             << "{}"
                                             << R"({"key":-1,"name":"","max_star":0,"star":0,"note":"",)"
                                                R"("name_en":"","hints":[],"language":{}})";
        // Language keys pass through as they are, including jp, which ratingNames later looks up
        // for Japanese. The stars given default to 0 even when a maximum is sent.
        QTest::newRow("rating with hints and languages")
            << "CustomerRating"
            << R"({"key": 3, "name": "Món ăn", "max_star": 5, "hints": [{"star": 1, "content": "Tệ"}],)"
               R"( "language": {"vi": "Món ăn", "jp": "料理"}})"
            << R"({"key":3,"name":"Món ăn","max_star":5,"star":0,"note":"","name_en":"",)"
               R"("hints":[{"star":1,"content":"Tệ"}],"language":{"vi":"Món ăn","jp":"料理"}})";
        // An empty list is not taken for an empty map, so it is refused although leaving the field
        // out is fine.
        QTest::newRow("rating, language not a map") << "CustomerRating"
                                                    << R"({"language": []})"
                                                    << "";
        QTest::newRow("rating, hint not an object") << "CustomerRating"
                                                    << R"({"hints": [1]})"
                                                    << "";
        // Ratings inside the list get the same defaults as a rating read alone: key and star come
        // from the input, the rest is filled in.
        QTest::newRow("ratings of an order")
            << "CustomerRatingSaveLocal"
            << R"({"order_id": 5, "customer_rating": [{"key": 1, "star": 4}]})"
            << R"({"order_id":5,"customer_rating":[{"key":1,"name":"","max_star":0,"star":4,"note":"",)"
               R"("name_en":"","hints":[],"language":{}}]})";
        // The order id alone is not enough; the list of ratings has to be present.
        QTest::newRow("ratings of an order without the list") << "CustomerRatingSaveLocal"
                                                              << R"({"order_id": 5})"
                                                              << "";

        // Create-customer reply.
        QTest::newRow("create reply") << "CustomerCreateResponse"
                                      << R"({"data": {"status": 1, "data": null}})"
                                      << R"({"data":{"status":1,"data":null}})";
        // The status is expected inside the data wrapper, so one at the top level does not help.
        QTest::newRow("create reply without data") << "CustomerCreateResponse"
                                                   << R"({"status": 1})"
                                                   << "";

        // Offers.
        QTest::newRow("bare offer") << "CustomerPolicyModel" << kOffer
                                    << R"({"id":"P1","name":"SALE10","type":null,"only":false,"is_combo":0,)"
                                       R"("discount":[],"condition_apply":null,"condition_apply_message":[],)"
                                       R"("customer":null,"payment_not_allowed":[],"program_name":"",)"
                                       R"("is_type":null,"max_number_selected":0,"promotion_items":[]})";
        // Puts a value in each nested part at once: rule, conditions, customer, payment method and
        // promotion item. The nested records fill their own defaults on writing, such as
        // max_number 0 for the rule, 0.0 money for the customer and "Payment method" as the
        // English name of the payment.
        QTest::newRow("full offer")
            << "CustomerPolicyModel"
            << R"({"id": "P2", "name": "Hè", "type": 3, "only": true, "is_combo": 1,)"
               R"( "discount": [{"id": "15", "name": "Phở", "type": 1, "amount": 10, "number_select": 2}],)"
               R"( "condition_apply": {"discount_items_per_customer": 2}, "condition_apply_message": ["Tối thiểu 2"],)"
               R"( "customer": {"id": 1, "name": "Lan", "phoneNumber": "0901"},)"
               R"( "payment_not_allowed": [{"key": 4, "name": "Thẻ"}], "program_name": "Hè 2024", "is_type": 6,)"
               R"( "max_number_selected": 3,)"
               R"( "promotion_items": [{"menu_item_id": 15, "quantity": 1, "id_policy": "P2", "unit_price": "45000"}]})"
            << R"({"id":"P2","name":"Hè","type":3,"only":true,"is_combo":1,)"
               R"("discount":[{"id":"15","name":"Phở","type":1,"amount":10,"max_number":0,"name_promotion":"",)"
               R"("name_en_promotion":"","name_zh_promotion":"","name_ja_promotion":"","number_select":2}],)"
               R"("condition_apply":{"discount_items_per_customer":2},"condition_apply_message":["Tối thiểu 2"],)"
               R"("customer":{"id":1,"name":"Lan","phoneNumber":"0901","dob":null,"point":null,"level":null,)"
               R"("exchange":null,"gender":null,"accumulatedMoney":0.0,"levelApprove":null},)"
               R"("payment_not_allowed":[{"key":4,"name":"Thẻ","name_en":"Payment method","is_vat":null,)"
               R"("is_bank":false,"is_gateway":false}],"program_name":"Hè 2024","is_type":6,)"
               R"("max_number_selected":3,"promotion_items":[{"menu_item_id":15,"quantity":1,"id_policy":"P2",)"
               R"("unit_price":"45000","name":"","name_en":"","name_promotion":"","name_en_promotion":""}]})";
        // An offer id must be a text, unlike a customer id, which may be a number or a text.
        QTest::newRow("offer id a number") << "CustomerPolicyModel"
                                           << R"({"id": 1, "name": "SALE10", "discount": []})"
                                           << "";
        // The rule list may be empty, as in the bare offer, but it may not be missing.
        QTest::newRow("offer without discount") << "CustomerPolicyModel"
                                                << R"({"id": "P1", "name": "SALE10"})"
                                                << "";
        // A rule needs an amount, although it can do without id and name: whole-bill rules further
        // down have neither.
        QTest::newRow("offer, rule without amount") << "CustomerPolicyModel"
                                                    << R"({"id": "P1", "name": "S", "discount": [{"type": 1}]})"
                                                    << "";
        // Rule amounts are whole numbers; 2.5 is refused and not rounded.
        QTest::newRow("offer, real amount") << "CustomerPolicyModel"
                                            << R"({"id": "P1", "name": "S", "discount": [{"type": 1, "amount": 2.5}]})"
                                            << "";
        // An empty array here means "no customer" and is written back as null, so the two forms
        // become one after the first read.
        QTest::newRow("offer, customer an empty array")
            << "CustomerPolicyModel"
            << R"({"id": "P1", "name": "S", "discount": [], "customer": []})"
            << R"({"id":"P1","name":"S","type":null,"only":false,"is_combo":0,)"
               R"("discount":[],"condition_apply":null,"condition_apply_message":[],)"
               R"("customer":null,"payment_not_allowed":[],"program_name":"",)"
               R"("is_type":null,"max_number_selected":0,"promotion_items":[]})";
        // An empty object does count as a customer, and then fails for lack of name and phone.
        // This is the difference from the empty array above.
        QTest::newRow("offer, customer an empty object")
            << "CustomerPolicyModel"
            << R"({"id": "P1", "name": "S", "discount": [], "customer": {}})"
            << "";
        QTest::newRow("offer, customer without phone")
            << "CustomerPolicyModel"
            << R"({"id": "P1", "name": "S", "discount": [], "customer": {"id": 1, "name": "Lan"}})"
            << "";
        QTest::newRow("offer, customer a text") << "CustomerPolicyModel"
                                                << R"({"id": "P1", "name": "S", "discount": [], "customer": "Lan"})"
                                                << "";
        // Messages have to be texts; a number in the list is not turned into one and fails the
        // offer.
        QTest::newRow("offer, condition text a number")
            << "CustomerPolicyModel"
            << R"({"id": "P1", "name": "S", "discount": [], "condition_apply_message": [1]})"
            << "";
        // The policy id ties the item to its offer and has no default.
        QTest::newRow("promotion item without policy id") << "PromotionItem"
                                                          << R"({"menu_item_id": 15, "quantity": 1})"
                                                          << "";

        // Applied offers and replies.
        QTest::newRow("result, integer total becomes real")
            << "PolicyResultModel"
            << R"({"name": "SALE10", "total": 5000})"
            << R"({"name":"SALE10","total":5000.0,"is_type":null,"promotion_items":[]})";
        // A result without its total is refused rather than counted as 0.
        QTest::newRow("result without total") << "PolicyResultModel"
                                              << R"({"name": "SALE10"})"
                                              << "";
        QTest::newRow("result, total a text") << "PolicyResultModel"
                                              << R"({"name": "S", "total": "5000"})"
                                              << "";
        // A refusal carries an empty offer list and a reason. The next row shows that the reason
        // may be missing, but the row after it shows that the list may not.
        QTest::newRow("refused coupon") << "CouponResponse"
                                        << R"({"data": {"status": 1, "data": [], "message": "Hết hạn"}})"
                                        << R"({"data":{"status":1,"data":[],"message":"Hết hạn"}})";
        QTest::newRow("refused coupon without reason") << "CouponResponse"
                                                       << R"({"data": {"status": 1, "data": []}})"
                                                       << R"({"data":{"status":1,"data":[],"message":""}})";
        QTest::newRow("coupon reply without offers") << "CouponResponse"
                                                     << R"({"data": {"status": 1}})"
                                                     << "";
        // In this reply the customer stays raw JSON: the empty list is written back as a list, not
        // turned into null as an offer does it.
        QTest::newRow("no customer found") << "CustomerResponse"
                                           << R"({"data": {"status": 1, "customer": []}})"
                                           << R"({"data":{"status":1,"customer":[],"data":null}})";
        // For the same reason the found customer comes back with just the two fields it had. A
        // CustomerModel would have added the missing ones with null or 0.0.
        QTest::newRow("customer found, no policies")
            << "CustomerResponse"
            << R"({"data": {"status": 1, "customer": {"name": "Lan", "phoneNumber": "1"}}})"
            << R"({"data":{"status":1,"customer":{"name":"Lan","phoneNumber":"1"},"data":null}})";
        QTest::newRow("customer reply without data") << "CustomerResponse"
                                                     << "{}"
                                                     << "";
        QTest::newRow("apply reply without results") << "ApplyPolicyResponse"
                                                     << R"({"data": {"status": 1, "data": []}})"
                                                     << R"({"data":{"status":1,"data":[],"dataCreateVouchers":null}})";
        // Vouchers to create are passed through untouched, so 2.0 stays real and the null in the
        // tags survives. The results next to them are real records and gain is_type and
        // promotion_items.
        QTest::newRow("apply reply keeps vouchers exactly")
            << "ApplyPolicyResponse"
            << R"({"data": {"status": 1, "data": [{"name": "A", "total": 1.5}],)"
               R"( "dataCreateVouchers": [{"code": "V1", "value": 2.0, "tags": [null]}]}})"
            << R"({"data":{"status":1,"data":[{"name":"A","total":1.5,"is_type":null,"promotion_items":[]}],)"
               R"("dataCreateVouchers":[{"code":"V1","value":2.0,"tags":[null]}]}})";
        // A status in quotes is refused; it has to be a number.
        QTest::newRow("apply reply, status a text") << "ApplyPolicyResponse"
                                                    << R"({"data": {"status": "1", "data": []}})"
                                                    << "";

        // Stored checkout discounts.
        QTest::newRow("checkout discounts, only the order")
            << "InfoPolicyCheckoutModel"
            << R"({"order_id": 5})"
            << R"({"order_id":5,"customer":null,"customer_policies":null,"customer_policy_selects":null,)"
               R"("coupons":null,"vouchers":null,"create_vouchers":null,"total_discount":null,"point_use":null})";
        // Absent and empty lists are kept apart: coupons was sent as [] and stays so, while
        // vouchers was never sent and is written as null. The discount turns into the real number
        // 100.0, but the points used stay the integer 2.
        QTest::newRow("checkout discounts, empty lists stay lists")
            << "InfoPolicyCheckoutModel"
            << R"({"order_id": 5, "coupons": [], "create_vouchers": [], "total_discount": 100, "point_use": 2})"
            << R"({"order_id":5,"customer":null,"customer_policies":null,"customer_policy_selects":null,)"
               R"("coupons":[],"vouchers":null,"create_vouchers":[],"total_discount":100.0,"point_use":2})";
        // The stored discounts do not share the leniency of an offer: an empty array is no valid
        // customer here.
        QTest::newRow("checkout discounts, customer an array") << "InfoPolicyCheckoutModel"
                                                               << R"({"order_id": 5, "customer": []})"
                                                               << "";
        QTest::newRow("checkout discounts, order id a text") << "InfoPolicyCheckoutModel"
                                                             << R"({"order_id": "5"})"
                                                             << "";
    }
    // Qt Test calls this once per row of readAndWrite_data, which it finds by the _data suffix, so
    // the two names must change together.
    void readAndWrite() { checkReadAndWrite(customerRecords()); }

    void offerDefaults() {
        const auto offer = read<CustomerPolicyModel>(kOffer);
        // With no rules at all the offer counts as one on the whole bill.
        QVERIFY(offer.isTotalBill());
        QVERIFY(!offer.isPromotion());
        QVERIFY(!offer.customer);
        // Conditions that were never sent are a JSON null, and the limit per customer then falls
        // back to 1.
        QVERIFY(offer.conditionApply.isNull());
        QCOMPARE(offer.getDiscountItemsPerCustomer(), 1);
    }

    void offerWithCustomer() {
        const auto offer = read<CustomerPolicyModel>(
            R"({"id": "P1", "name": "S", "discount": [], "customer": {"id": "C1", "name": "Lan", "phoneNumber": "1"}})");
        QVERIFY(offer.customer);
        QCOMPARE(offer.customer->name, QStringLiteral("Lan"));
        // The id is compared as JSON, so this also proves that it is still a text.
        QCOMPARE(offer.customer->id.json(), Json("C1"));
    }

    // The limit is used if it is a JSON integer of at least 1; otherwise the answer is 1. So 3
    // gives 3, while 0, -2, "3" and 3.0 each give 1.
    void discountItemsPerCustomer_data() {
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<qint64>("perCustomer");
        QTest::newRow("3") << R"({"discount_items_per_customer": 3})" << qint64(3);
        QTest::newRow("0") << R"({"discount_items_per_customer": 0})" << qint64(1);
        QTest::newRow("negative") << R"({"discount_items_per_customer": -2})" << qint64(1);
        QTest::newRow("text 3") << R"({"discount_items_per_customer": "3"})" << qint64(1);
        QTest::newRow("real 3.0") << R"({"discount_items_per_customer": 3.0})" << qint64(1);
        // Conditions can arrive as a list instead of a map, and looking for the limit in one must
        // not fail.
        QTest::newRow("empty array") << "[]" << qint64(1);
        QTest::newRow("other entries") << R"({"min_bill": 3})" << qint64(1);
        QTest::newRow("none") << "null" << qint64(1);
    }
    void discountItemsPerCustomer() {
        QFETCH(QString, conditions);
        QFETCH(qint64, perCustomer);
        Json offer = json(kOffer);
        // The conditions are parsed before being set, so they become nested JSON; assigning the
        // string itself would store a text instead.
        offer["condition_apply"] = Json::parse(conditions.toStdString());
        QCOMPARE(recordFromJson<CustomerPolicyModel>(offer).getDiscountItemsPerCustomer(), perCustomer);
    }

    void wholeBillAndPromotion() {
        auto offer = read<CustomerPolicyModel>(
            R"({"id": "P1", "name": "S", "is_type": 5, "discount": [{"type": 2, "amount": 1000}]})");
        // The lone rule names no item, so the offer applies to the whole bill.
        QVERIFY(offer.isTotalBill());
        QVERIFY(offer.isPromotion());
        // The same whole-bill rule is joined by one for item "4", and that is enough to stop the
        // offer from counting as a whole-bill offer.
        offer = read<CustomerPolicyModel>(R"({"id": "P1", "name": "S", "is_type": 6,)"
                                          R"( "discount": [{"type": 2, "amount": 1000},)"
                                          R"( {"id": "4", "name": "Phở", "type": 1, "amount": 5}]})");
        QVERIFY(!offer.isTotalBill());
        QVERIFY(!offer.isPromotion());
        // Applied results follow the same rule as offers: an is_type of 5 marks a promotion, while
        // 6 or no value does not.
        QVERIFY(read<PolicyResultModel>(R"({"name": "A", "total": 1, "is_type": 5})").isPromotion());
        QVERIFY(!read<PolicyResultModel>(R"({"name": "A", "total": 1, "is_type": 6})").isPromotion());
        QVERIFY(!read<PolicyResultModel>(R"({"name": "A", "total": 1})").isPromotion());
    }

    // Only the Chinese label changes between rows; the other three are fixed in the test.
    // Vietnamese is the fallback, used for a missing Chinese label and for a language without a
    // label of its own, such as fr.
    void promotionLabel_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("label");
        QTest::newRow("vi") << "vi"
                            << "Tặng 1 (zh)"
                            << "Tặng 1";
        QTest::newRow("en") << "en"
                            << ""
                            << "Free 1";
        QTest::newRow("ja") << "ja"
                            << ""
                            << "無料1";
        QTest::newRow("zh") << "zh"
                            << "送1"
                            << "送1";
        QTest::newRow("zh empty falls back") << "zh"
                                             << ""
                                             << "Tặng 1";
        // Two spaces count as a label and are shown as they are. Promotion items differ here: a
        // name of nothing but spaces is treated as missing.
        QTest::newRow("zh spaces kept") << "zh"
                                        << "  "
                                        << "  ";
        QTest::newRow("other language") << "fr"
                                        << "送1"
                                        << "Tặng 1";
    }
    void promotionLabel() {
        QFETCH(QString, language);
        QFETCH(QString, chinese);
        QFETCH(QString, label);
        // The object needs a name to live until the function ends; an unnamed temporary would be
        // destroyed before the label is read.
        const LanguageScope scope(language);
        DiscountPolicy rule;
        rule.namePromotion = QStringLiteral("Tặng 1");
        rule.nameEnPromotion = QStringLiteral("Free 1");
        rule.nameJaPromotion = QStringLiteral("無料1");
        rule.nameZhPromotion = chinese;
        QCOMPARE(rule.getNamePromotion(), label);
    }

    // Items have a plain name and an English one. Vietnamese shows the plain name, and the other
    // languages tried here show the English one unless it is blank.
    void promotionItemNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vi never English") << "vi"
                                          << "Beef noodles"
                                          << "Phở bò";
        QTest::newRow("en") << "en"
                            << "Beef noodles"
                            << "Beef noodles";
        QTest::newRow("en, only spaces") << "en"
                                         << "   "
                                         << "Phở bò";
        // Japanese has no name of its own on an item and gets the English one. The outer spaces
        // stay: blanks matter when deciding whether a name is missing, but the name shown is not
        // trimmed.
        QTest::newRow("ja shows English") << "ja"
                                          << " Beef noodles "
                                          << " Beef noodles ";
        QTest::newRow("zh without English") << "zh"
                                            << ""
                                            << "Phở bò";
    }
    void promotionItemNames() {
        QFETCH(QString, language);
        QFETCH(QString, english);
        QFETCH(QString, shown);
        const LanguageScope scope(language);
        PromotionItem item;
        item.name = QStringLiteral("Phở bò");
        item.nameEn = english;
        // The promotion name pair gets the same texts as the name pair, so one expected value
        // checks that both getters choose alike.
        item.namePromotion = QStringLiteral("Phở bò");
        item.nameEnPromotion = english;
        QCOMPARE(item.getNameView(), shown);
        QCOMPARE(item.getNamePromotionView(), shown);
    }

    void unitPrice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("whole") << "25000" << 25000.0;
        QTest::newRow("fraction") << "12500.75" << 12500.75;
        // The text must be a number as a whole: "12k" gives 0, not 12.
        QTest::newRow("letters") << "12k" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // As with bill amounts, a thousands comma makes the text unusable, so the price is 0 and
        // not 25 or 25000.
        QTest::newRow("thousands comma") << "25,000" << 0.0;
        // Some parsers accept "nan" as a number, which would spread through later sums; here it
        // has to give 0.
        QTest::newRow("not a number") << "nan" << 0.0;
    }
    void unitPrice() {
        QFETCH(QString, text);
        QFETCH(double, number);
        PromotionItem item;
        item.unitPrice = text;
        QCOMPARE(item.getUnitPriceNum(), number);
    }

    void ratingNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("shown");
        QTest::newRow("current language") << "en"
                                          << R"({"vi": "Món ăn", "en": "Food"})"
                                          << "Food";
        // The app language is ja but the map key is jp. An entry under ja is ignored, which is why
        // the row plants an "x" there.
        QTest::newRow("ja reads jp") << "ja"
                                     << R"({"vi": "Món ăn", "ja": "x", "jp": "料理"})"
                                     << "料理";
        // The word NULL sent as text is treated like a missing entry, and the Vietnamese name is
        // next in line.
        QTest::newRow("NULL text counts as missing") << "zh"
                                                     << R"({"vi": "Món ăn", "zh": "NULL"})"
                                                     << "Món ăn";
        // With nothing usable in the map the question's own name is shown, the last step of the
        // fallback.
        QTest::newRow("falls back to name") << "en"
                                            << "{}"
                                            << "Question";
    }
    void ratingNames() {
        QFETCH(QString, language);
        QFETCH(QString, map);
        QFETCH(QString, shown);
        const LanguageScope scope(language);
        Json input = json(R"({"key": 1, "name": "Question"})");
        input["language"] = Json::parse(map.toStdString());
        QCOMPARE(recordFromJson<CustomerRating>(input).getNameView(), shown);
        QCOMPARE(recordFromJson<CustomerRating>(Json::object()).getNameView(), QString());
    }

    // Stars or a note are enough to count as an answer, provided the question has a real key.
    void answeredRatings_data() {
        QTest::addColumn<qint64>("key");
        QTest::addColumn<qint64>("star");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("answered");
        QTest::newRow("nothing given") << qint64(3) << qint64(0) << "" << false;
        QTest::newRow("note only") << qint64(3) << qint64(0) << "Ngon" << true;
        QTest::newRow("stars only") << qint64(3) << qint64(4) << "" << true;
        // -1 is the default key of a rating read from nothing, so such a rating does not count
        // even with 5 stars and a note.
        QTest::newRow("never-sent key") << qint64(-1) << qint64(5) << "Ngon" << false;
    }
    void answeredRatings() {
        QFETCH(qint64, key);
        QFETCH(qint64, star);
        QFETCH(QString, note);
        QFETCH(bool, answered);
        CustomerRating rating;
        rating.key = key;
        rating.star = star;
        rating.note = note;
        QCOMPARE(rating.isAnswered(), answered);
    }

    // Decides whether a checkout has discounts worth considering. A customer, a coupon or a
    // voucher to create makes the record non-empty; lists that are present but have no entries do
    // not.
    void checkoutDiscountsEmpty_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << R"({"order_id": 1})" << true;
        QTest::newRow("empty lists and vouchers")
            << R"({"order_id": 1, "customer_policies": [], "customer_policy_selects": [], "coupons": [],)"
               R"( "create_vouchers": []})"
            << true;
        QTest::newRow("customer") << R"({"order_id": 1, "customer": {"name": "Lan", "phoneNumber": "1"}})" << false;
        // QString comes first because two character pointers cannot be added with +; after that
        // kOffer and the closing brackets can be appended.
        QTest::newRow("one coupon") << QString(R"({"order_id": 1, "coupons": [)") + kOffer + "]}" << false;
        QTest::newRow("vouchers to create") << R"({"order_id": 1, "create_vouchers": [{"code": "V"}]})" << false;
        QTest::newRow("empty voucher text") << R"({"order_id": 1, "create_vouchers": ""})" << true;
        // Outcomes are left out of the test for emptiness: applied vouchers, a total discount and
        // used points do not make the record non-empty by themselves.
        QTest::newRow("applied results do not count")
            << R"({"order_id": 1, "vouchers": [{"name": "A", "total": 1}], "total_discount": 1, "point_use": 3})"
            << true;
    }
    void checkoutDiscountsEmpty() {
        QFETCH(QString, input);
        QFETCH(bool, empty);
        QCOMPARE(recordFromJson<InfoPolicyCheckoutModel>(Json::parse(input.toStdString())).isEmpty(), empty);
    }

    void textFormAndEquality() {
        const auto customer = read<CustomerModel>(R"({"id": 1, "name": "Lan", "phoneNumber": "0901"})");
        // Unset fields are printed as null in the text form, while the money shows its default of
        // 0.0.
        QCOMPARE(recordToString(customer),
                 QStringLiteral("CustomerModel(id: 1, name: Lan, phoneNumber: 0901, dob: null, point: null, "
                                "level: null, exchange: null, gender: null, accumulatedMoney: 0.0, "
                                "levelApprove: null)"));
        const auto a = read<CustomerPolicyModel>(
            R"({"id": "P", "name": "S", "discount": [], "condition_apply": {"a": 1, "b": [1, 2]}})");
        // Differs from the first offer in key order and in 1.0 for 1. Neither matters for
        // equality, so the hashes must match as well.
        const auto b = read<CustomerPolicyModel>(
            R"({"id": "P", "name": "S", "discount": [], "condition_apply": {"b": [1, 2], "a": 1.0}})");
        // Here the list itself is reordered, and list order does count: [1, 2] and [2, 1] make the
        // offers unequal.
        const auto c = read<CustomerPolicyModel>(
            R"({"id": "P", "name": "S", "discount": [], "condition_apply": {"a": 1, "b": [2, 1]}})");
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == c));
    }

    void couponReplyDescription() {
        const QString text = CouponResponse::getModelInterface();
        // Listed in the order in which they must appear in the description, outer type first and
        // then the fields of the types nested in it.
        const QStringList names{"CouponResponseData", "status", "CustomerPolicyModel", "id", "name", "type", "discount",
                                "DiscountPolicy",     "amount"};
        qsizetype at = 0;
        for (const QString& name : names) {
            // Searching from the last hit enforces the order. A missing name gives -1, and the
            // check below ends the test before that is used as a start.
            at = text.indexOf(name, at);
            QVERIFY2(at >= 0, qPrintable(name));
        }
        // QString::count includes overlapping matches, so a longer run of dashes would raise the
        // number: four in a row already count as two.
        QCOMPARE(text.count(QStringLiteral("---")), 3);
        // Compares how many braces open and close, not whether they are properly nested.
        QCOMPARE(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));
    }
};

ZANTHOR_TEST(CustomerRecordsTest)
#include "tst_customer_records.moc"
