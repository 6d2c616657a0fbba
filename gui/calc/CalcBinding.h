#pragma once
#include <QObject>
#include <QString>

#include <functional>

class RateStoreSnapshot;
class SourceModel;
class SourceModels;

// The cross-rate calculators of the twelve currency sources (page order: 0 "TCMB",
// 1 "Serbest Piyasa", 2 "ŞekerBank", 3 "AkBank", 4 "İşBankası", 5 "Garanti",
// 6 "YapıKredi", 7 "Ziraat", 8 "TEB", 9 "HalkBank", 10 "VakıfBank", 11 "FinansBank"):
// each model's choices in, its results out. GUI thread only.
class Calculators final : public QObject
{
    Q_OBJECT
public:
    // storePath: the store, asked for at every calculation (it may throw: no
    // usable folder, and the defaults serve). warn: says a wrong amount.
    Calculators(SourceModels &models, std::function<QString()> storePath, std::function<void(const QString &text)> warn,
                QObject *parent = nullptr);

    // The results of calculator calcTab from the store read afresh; false when the
    // amount was wrong (and said so).
    bool calculate(int calcTab);
    // The same from the given store, silently: an amount that is not a number leaves
    // the results as they were.
    static void Calculate(SourceModel &model, const RateStoreSnapshot &store);

signals:
    // The user's own calculation gave results (not an update's).
    void calculated(int calcTab);

private:
    SourceModels &m_models;
    std::function<QString()> m_storePath;
    std::function<void(const QString &)> m_warn;
};
