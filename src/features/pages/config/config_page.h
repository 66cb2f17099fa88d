#pragma once

#include <QWidget>

// The restaurant configuration page. For now a plain page: its title, and a back button when it was
// opened by the user's choice.
class ConfigPage : public QWidget {
    Q_OBJECT
public:
    // isStartup: opened because no server address is stored; shown without a back button.
    explicit ConfigPage(bool isStartup, QWidget* parent = nullptr);

    bool isStartup() const { return m_isStartup; }

private:
    bool m_isStartup;
};
