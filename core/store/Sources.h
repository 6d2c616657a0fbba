#pragma once
#include <QString>
#include <QStringView>
#include <array>

// The store's sections of every source. The words differ from the tab captions
// for "İşBankası" ("İşBank") and "TEB" ("Teb"), and the free market's stamp
// section has no blank in "SerbestPiyasa".
struct StoreSource
{
    QStringView word;  // the buy section is "<word> Alış", the sell section "<word> Satış"
    QStringView stamp; // update-stamp section, keys "Tarih" and "Saat"

    QString buySection() const { return word.toString() + QStringLiteral(" Alış"); }
    QString sellSection() const { return word.toString() + QStringLiteral(" Satış"); }
};

// In page order: the twelve currency tabs ("TCMB" = 0, the calculators' order),
// then the gold tab.
inline constexpr std::size_t SourceCount = 13;
inline constexpr std::size_t GoldSource = 12;
const std::array<StoreSource, SourceCount> &StoreSources();
