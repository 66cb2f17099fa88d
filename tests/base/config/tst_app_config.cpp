/*
 * Pins down the values that the rest of the program reads from the shared configuration: money and
 * date formats, the names and numeric order of enumerations, and the mapping from stored ids to
 * restaurant styles. Most tests are table-driven, with a _data slot that fills rows and a slot of
 * the same name that Qt Test runs once for each row. The currency test changes the process-wide
 * default QLocale while it runs and then puts the earlier one back.
 */
#include "support/test_registry.h"

#include "base/config/app_config.h"
#include "base/config/enums.h"

class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    void currencyIsVietnameseWhateverTheLocale_data();
    void currencyIsVietnameseWhateverTheLocale();
    void dateFormatsFollowTheirPatterns_data();
    void dateFormatsFollowTheirPatterns();
    void logActionNames_data();
    void logActionNames();
    void enumerationsKeepOrderAndNames();
    void restaurantStyleFromStoredId_data();
    void restaurantStyleFromStoredId();
};

void TestAppConfig::currencyIsVietnameseWhateverTheLocale_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0\u00A0₫");
    QTest::newRow("thousands") << 90000.0 << QStringLiteral("90.000\u00A0₫");
    QTest::newRow("millions, half rounds up") << 1234567.5 << QStringLiteral("1.234.568\u00A0₫");
    QTest::newRow("fraction rounds down") << 999.4 << QStringLiteral("999\u00A0₫");
    QTest::newRow("negative") << -45000.0 << QStringLiteral("-45.000\u00A0₫");
}

void TestAppConfig::currencyIsVietnameseWhateverTheLocale() {
    QFETCH(double, amount);
    QFETCH(QString, expected);
    // A default-constructed QLocale takes the current default, so this must come before the loop
    // replaces it.
    const QLocale previous;
    for (const auto language : {QLocale::English, QLocale::Japanese, QLocale::Chinese}) {
        // Each of these languages formats money in its own way, so a format that followed the
        // default locale would fail here.
        QLocale::setDefault(QLocale(language));
        QCOMPARE(appConfig().currencyFormat.format(amount), expected);
    }
    QLocale::setDefault(previous);
}

// The formatting happens while the rows are built, so the test slot only compares two strings.
void TestAppConfig::dateFormatsFollowTheirPatterns_data() {
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("expected");
    // Day 5 and month 3 are different single digits, so the rows check both the order of the parts
    // and the leading zeros: 2024-03-05 in one format, 05-03-2024 in another.
    const DateTime morning = DateTime::local(2024, 3, 5, 7, 8, 9);
    // Year 987 has three digits and must come out as 0987. Hour 23 would read as 11 on a 12-hour
    // clock.
    const DateTime evening = DateTime::local(987, 11, 25, 23, 59, 1);
    const AppConfig& config = appConfig();
    QTest::newRow("dateFormat") << config.dateFormat.format(morning) << "2024-03-05";
    QTest::newRow("dateFormatView") << config.dateFormatView.format(morning) << "05-03-2024";
    QTest::newRow("dateTimeFormatFull") << config.dateTimeFormatFull.format(morning) << "07:08:09 | 05-03-2024";
    QTest::newRow("dateTimeFormat") << config.dateTimeFormat.format(morning) << "05-03-2024 07:08";
    QTest::newRow("timeFormat, 24-hour clock") << config.timeFormat.format(evening) << "23:59:01";
    QTest::newRow("four-digit year") << config.dateFormat.format(evening) << "0987-11-25";
}

void TestAppConfig::dateFormatsFollowTheirPatterns() {
    QFETCH(QString, formatted);
    QFETCH(QString, expected);
    QCOMPARE(formatted, expected);
}

// Rows hold plain numbers instead of enumerators, so inserting or moving an enumerator shows up as
// a wrong name for its number. The displayed text need not be the enumerator's own name: 35 is
// updateApp but reads "Update app".
void TestAppConfig::logActionNames_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("reportName");
    QTest::newRow("0") << 0 << "PC-General";
    QTest::newRow("1") << 1 << "PC-Login";
    QTest::newRow("2 keeps its own name") << 2 << "PC-loginSuccess";
    QTest::newRow("8") << 8 << "PC-getOrders";
    QTest::newRow("10") << 10 << "PC-Gọi món";
    QTest::newRow("12") << 12 << "PC-Huỷ món";
    QTest::newRow("13") << 13 << "PC-Lấy thông tin máy in";
    QTest::newRow("14") << 14 << "PC-Payment";
    QTest::newRow("15") << 15 << "PC-Gọi món - In bill";
    QTest::newRow("16") << 16 << "PC-Huỷ món - In Bill";
    QTest::newRow("18") << 18 << "PC-Thu hồi yêu cầu huỷ";
    QTest::newRow("31") << 31 << "PC-Thử in lại - Gọi món";
    QTest::newRow("32") << 32 << "PC-Huỷ in lại - Gọi món";
    QTest::newRow("33") << 33 << "PC-Thử in lại - Huỷ món";
    QTest::newRow("34") << 34 << "PC-Huỷ in lại - Huỷ món";
    QTest::newRow("35") << 35 << "PC-Update app";
    QTest::newRow("36") << 36 << "PC-paymentSlip";
    QTest::newRow("37") << 37 << "PC-Close paymentSlip";
    QTest::newRow("40") << 40 << "PC-O2O - getOrderToOnline";
    QTest::newRow("41") << 41 << "PC-O2O - updateStatusRequestOrderO2O";
    QTest::newRow("42") << 42 << "PC-O2O - checkStatusLockOrder";
    QTest::newRow("49") << 49 << "PC-pingPrinter";
    QTest::newRow("50") << 50 << "PC-getO2oCustomerInfo";
}

void TestAppConfig::logActionNames() {
    QFETCH(int, index);
    QFETCH(QString, reportName);
    QCOMPARE(actionToName(static_cast<AppLogAction>(index)), reportName);
    // The report name is the display name behind a three-character "PC-" prefix, so mid(3) turns
    // "PC-Login" into "Login" and one column serves both checks.
    QCOMPARE(appLogActionDisplayName(static_cast<AppLogAction>(index)), reportName.mid(3));
}

void TestAppConfig::enumerationsKeepOrderAndNames() {
    // With 51 values counted from 0, the last index is 50, which is also the highest row in
    // logActionNames_data. Adding an action means changing this count.
    QCOMPARE(enumValues<AppLogAction>().size(), 51u);
    QCOMPARE(enumIndex(AppLogAction::updateApp), 35);
    QCOMPARE(enumIndex(AppLogAction::createOrderWithReservation), 47);
    // enumText puts the type name and a dot in front, whereas enumName gives the bare enumerator
    // name.
    QCOMPARE(enumText(AppLogAction::login), "AppLogAction.login");
    QCOMPARE(enumName(AppLogAction::getO2oCustomerInfo), "getO2oCustomerInfo");

    QCOMPARE(enumIndex(WorkShiftEnum::allDay), 0);
    QCOMPARE(enumIndex(WorkShiftEnum::evening), 2);
    QCOMPARE(enumText(CancelDishInOrderStatus::cancelNotInBill), "CancelDishInOrderStatus.cancelNotInBill");
    QCOMPARE(enumText(FindCustomerStatus::notFound), "FindCustomerStatus.notFound");
    QCOMPARE(enumText(ViewProductSelected::orderHistory), "ViewProductSelected.orderHistory");
    QCOMPARE(enumText(PageStateInitializeCommon::loading), "PageStateInitializeCommon.loading");

    QCOMPARE(enumName(ConfigServerRestaurantData::zanthorWeb), "zanthorWeb");
    QCOMPARE(enumFromName<ConfigServerRestaurantData>(u"firebase"), ConfigServerRestaurantData::firebase);
    QCOMPARE(enumFromName<ConfigServerRestaurantData>(u"zanthorWeb"), ConfigServerRestaurantData::zanthorWeb);
    // The lookup is case-sensitive, and an unknown name gives an empty optional, not a default
    // value.
    QCOMPARE(enumFromName<ConfigServerRestaurantData>(u"ZanthorWeb"), std::nullopt);
}

// Ids on both sides of the known range, here -1, 0 and 9, fall back to "other" instead of failing,
// while 1, 3 and 8 each have a style.
void TestAppConfig::restaurantStyleFromStoredId_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("style");
    QTest::newRow("-1") << -1 << "RestaurantStyle.other";
    QTest::newRow("0") << 0 << "RestaurantStyle.other";
    QTest::newRow("1") << 1 << "RestaurantStyle.fistrel";
    QTest::newRow("3") << 3 << "RestaurantStyle.dunesk";
    QTest::newRow("8") << 8 << "RestaurantStyle.varro";
    QTest::newRow("9") << 9 << "RestaurantStyle.other";
}

void TestAppConfig::restaurantStyleFromStoredId() {
    QFETCH(int, id);
    QFETCH(QString, style);
    QCOMPARE(enumText(restaurantStyleFromId(id)), style);
}

ZANTHOR_TEST(TestAppConfig)
#include "tst_app_config.moc"
