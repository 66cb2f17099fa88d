/*
 * Picks the display name of categories and sub-categories, which is the text found in `language`,
 * or `title` when that text is empty. It also holds a written outline of the category model.
 */
#include "models/category_model.h"

#include "base/text/language.h"

QString SubCategoryModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameNormal(language);
    return view.isEmpty() ? title : view;
}

QString CategoryModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameNormal(language);
    return view.isEmpty() ? title : view;
}

// Fixed text that is not derived from fields(), so a change to the fields does not reach it and
// has to be made here by hand.
QString CategoryModel::getModelInterface() {
    return QStringLiteral("CategoryModel {\n"
                          "  required int id;\n"
                          "  required String title;\n"
                          "  String? slug;\n"
                          "  String? description;\n"
                          "  String? image;\n"
                          "  List<SubCategoryModel>? children;\n"
                          "  ---\n"
                          "  SubCategoryModel {\n"
                          "    required int id;\n"
                          "    required String title;\n"
                          "    String? slug;\n"
                          "    String? description;\n"
                          "    String? image;\n"
                          "  }\n"
                          "}");
}
