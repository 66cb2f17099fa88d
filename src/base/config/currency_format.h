#pragma once

#include <QLocale>
#include <QString>

// Money as the Vietnamese simple currency format writes it, whatever the app language:
// dots between thousands, no decimals, a no-break space and "₫" ("90.000 ₫").
class CurrencyFormat {
public:
    QString format(double amount) const;
    QString symbol() const { return QStringLiteral("₫"); }

private:
    QLocale m_locale{QLocale::Vietnamese, QLocale::Vietnam};
};
