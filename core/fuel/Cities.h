#pragma once
#include <QStringView>
#include <array>

struct City
{
    QStringView text;    // entry of bsSkinComboBox1
    QStringView cityId;  // query key "cityid"
    QStringView cityId2; // query key "cityid2"
};

// The 81 entries of the city list, in list order.
const std::array<City, 81> &Cities();
inline constexpr int DefaultCityEntry = 40; // "İstanbul Avrupa"
