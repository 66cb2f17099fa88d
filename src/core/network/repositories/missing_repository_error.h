#pragma once

#include <QString>

#include <stdexcept>

// The failure of a repository provider that has no implementation to create yet.
class MissingRepositoryError : public std::logic_error {
public:
    explicit MissingRepositoryError(const QString& name)
        : std::logic_error((name + QStringLiteral(" has no implementation yet")).toStdString()) {}
};
