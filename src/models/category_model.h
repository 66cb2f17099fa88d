/*
 * Describes the menu's categories as a tree of two levels. Each struct lists its members in
 * fields(), paired with their JSON keys, for the shared record code to work on. Sub-categories
 * have no children of their own, so the tree ends there.
 */
#pragma once

#include "base/records/record.h"

// One sub-category of a menu category.
struct SubCategoryModel {
    qint64 id = -1;
    QString title;
    // Optional, so an absent value can be told from an empty text.
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> image;
    JsonMap language;
    bool appInternalUse = false;

    QString getNameView() const;

    static constexpr const char* kName = "SubCategoryModel";
    // Where two names are given, the second is the JSON key; a single name serves as both. A new
    // member has to be added here too, or the record code does not see it.
    static constexpr auto fields() {
        using T = SubCategoryModel;
        return std::tuple{field("id", &T::id).required(),
                          field("title", &T::title).required(),
                          field("slug", &T::slug),
                          field("description", &T::description),
                          field("image", &T::image),
                          field("language", &T::language),
                          field("appInternalUse", "app_internal_use", &T::appInternalUse)};
    }
    // Compares every member, translations included, so two records with the same id can still
    // differ.
    bool operator==(const SubCategoryModel&) const = default;
};
ZANTHOR_RECORD_HASH(SubCategoryModel)

// One menu category with its sub-categories.
struct CategoryModel {
    qint64 id = -1;
    QString title;
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> image;
    // Held by value, so a copied category carries its sub-categories and equality looks into them.
    QList<SubCategoryModel> children;
    JsonMap language;
    bool appInternalUse = false;

    QString getNameView() const;
    static QString getModelInterface();

    static constexpr const char* kName = "CategoryModel";
    static constexpr auto fields() {
        using T = CategoryModel;
        return std::tuple{
            field("id", &T::id).required(),  field("title", &T::title).required(),
            field("slug", &T::slug),         field("description", &T::description),
            field("image", &T::image),       field("children", &T::children),
            field("language", &T::language), field("appInternalUse", "app_internal_use", &T::appInternalUse)};
    }
    bool operator==(const CategoryModel&) const = default;
};
ZANTHOR_RECORD_HASH(CategoryModel)
