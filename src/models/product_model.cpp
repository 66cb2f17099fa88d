/*
 * Resolves a product's shown texts and prices and implements the menu search. The search runs on
 * the same name the user sees, from getNameView, so its hits change with the language map's
 * result.
 */
#include "models/product_model.h"

#include "base/text/language.h"
#include "base/text/text_util.h"
#include "models/json_number.h"

#include <QRegularExpression>

QString ProductModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}

QString ProductModel::getUnitView() const {
    const QString view = AppLanguageUtils::getUnitComplex(language);
    return view.isEmpty() ? unit : view;
}

double ProductModel::getUnitPriceNum() const {
    // Text that does not parse counts as 0, so callers cannot tell it from a real price of 0.
    return parseDecimal(unitPrice).value_or(0);
}

double ProductModel::getDiscountPriceNum() const {
    return parseDecimal(discountPrice).value_or(0);
}

bool ProductSearchExt::match(const ProductModel& product, const QString& keyword) {
    const QString key = TextUtil::normalizeText(keyword);
    // An empty search shows the whole menu.
    if (key.isEmpty())
        return true;
    const QString searchName = TextUtil::normalizeText(product.getNameView());
    // Static, so the pattern is built once and not for every product tested.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString acronym;
    for (const QString& piece : searchName.split(whiteSpace))
        if (!piece.isEmpty())
            acronym += piece.front();
    const QStringList pieces = key.split(QLatin1Char(' '));
    // For a normalized name "pho bo tai" the acronym is "pbt": the key "tai pb" matches, since
    // "tai" is in the name and "pb" in the acronym, while "tai ga" fails on "ga". Pieces may come
    // in any order.
    return std::all_of(pieces.begin(), pieces.end(),
                       [&](const QString& piece) { return searchName.contains(piece) || acronym.contains(piece); });
}
