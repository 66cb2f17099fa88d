#pragma once

#include <QObject>

#include <functional>

// Runs `apply` now and again each time the language of the texts changes, for as long as `owner` lives.
void bindTexts(QObject* owner, std::function<void()> apply);
