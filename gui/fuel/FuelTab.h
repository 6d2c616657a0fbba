#pragma once
#include "gui/desktop/WindowEnvironment.h"

#include <QObject>
#include <QString>

#include <functional>

class FuelModel;
class QWidget;

// The fuel sheet's work: the chosen city's prices downloaded into the model when
// it asks for them, the list emptied when the city changes.
class FuelBinding final : public QObject
{
    Q_OBJECT
public:
    using Announcer = std::function<void(const QString &text)>;
    FuelBinding(FuelModel &model, const WindowEnvironment &environment, Announcer announce, QWidget *window);

public slots:
    void bsSkinSpeedButton25Click();

private:
    void cityChanged();
    QString update();
    static QString localFileFault(const QString &folder);

    FuelModel &m_model;
    const WindowEnvironment &m_environment;
    Announcer m_announce;
    QWidget *m_window;
};
