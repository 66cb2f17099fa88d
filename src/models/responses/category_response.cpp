/*
 * Builds a readable sketch of the category reply by setting CategoryModel's own sketch into a
 * fixed frame.
 */
#include "models/responses/category_response.h"

namespace {

// Each line gets two spaces per level, so the 2 levels used below shift the nested sketch by four.
QString indented(const QString& text, int levels) {
    const QString indent(levels * 2, QLatin1Char(' '));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.prepend(indent);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString CategoryResponse::getModelInterface() {
    // This frame is plain text: changes to the field tables do not reach it.
    return QStringLiteral("CategoryResponse {\n"
                          "  required CategoryResponseData data;\n"
                          "  ---\n"
                          "  CategoryResponseData {\n"
                          "    required int status;\n"
                          "    required List<CategoryModel> data;\n"
                          "    ---\n") +
           indented(CategoryModel::getModelInterface(), 2) +
           QStringLiteral("\n"
                          "  }\n"
                          "}");
}
