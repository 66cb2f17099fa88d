#pragma once

#include <QtCore>
#include <QtGui>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
