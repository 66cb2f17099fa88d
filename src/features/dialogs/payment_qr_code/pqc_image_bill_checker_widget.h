#pragma once

#include <QWidget>

class ProviderContainer;

// The bill photos of the order being checked out; canAdd allows adding, editing and removing them here.
class PQCImageBillCheckerWidget : public QWidget {
    Q_OBJECT
public:
    PQCImageBillCheckerWidget(ProviderContainer& container, bool canAdd, QWidget* parent = nullptr);
};
