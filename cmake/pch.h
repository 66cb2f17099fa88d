#pragma once

#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
